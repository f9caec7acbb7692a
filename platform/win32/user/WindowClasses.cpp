#include "platform/win32/user/Controls.h"

#include "platform/win32/comctl/ToolTip.h"
#include "platform/win32/user/DialogManager.h"
#include "platform/win32/user/Window.h"

#include <cwchar>

namespace platform {

WNDPROC ClassProcedure(LPCWSTR className)
{
    if (!className)
        return nullptr;
    if (std::wcscmp(className, kStaticClass) == 0)
        return StaticWndProc;
    if (std::wcscmp(className, kButtonClass) == 0)
        return ButtonWndProc;
    if (std::wcscmp(className, kDialogClass) == 0)
        return DefDlgProcW;
    if (std::wcscmp(className, kToolTipClass) == 0)
        return ToolTipWndProc;
    return nullptr;
}

UINT ClassStyle(LPCWSTR className)
{
    // The system's static, button, dialog and tooltip classes all take double-clicks.
    return ClassProcedure(className) ? CS_DBLCLKS : 0;
}

} // namespace platform
