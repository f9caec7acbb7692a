/*
 * Finds the procedure and style for a window class name, which CreateWindowExW needs to build a
 * window. Static, button and dialog names are matched in code, others in a table that
 * RegisterSystemClass fills. Names must match exactly, including case.
 */
#include "platform/win32/user/Controls.h"

#include "platform/win32/user/DialogManager.h"
#include "platform/win32/user/Window.h"

#include <cwchar>
#include <map>
#include <string>

namespace platform {

namespace {

// The transparent comparator lets find take a wstring_view without building a wstring.
std::map<std::wstring, SystemClass, std::less<>>& registeredClasses()
{
    static std::map<std::wstring, SystemClass, std::less<>> classes;
    return classes;
}

} // namespace

void RegisterSystemClass(LPCWSTR className, const SystemClass& systemClass)
{
    // An entry without a procedure is dropped, since a null procedure means an unknown class to
    // callers. Registering a name again replaces its entry.
    if (className && systemClass.procedure)
        registeredClasses()[className] = systemClass;
}

const SystemClass* FindSystemClass(LPCWSTR className)
{
    if (!className)
        return nullptr;
    const auto& classes = registeredClasses();
    const auto it = classes.find(std::wstring_view(className));
    // The pointer stays valid as more classes are added, because map nodes do not move.
    return it == classes.end() ? nullptr : &it->second;
}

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
    const SystemClass* registered = FindSystemClass(className);
    return registered ? registered->procedure : nullptr;
}

UINT ClassStyle(LPCWSTR className)
{
    if (const SystemClass* registered = FindSystemClass(className))
        return registered->style;
    // The system's static, button and dialog classes all take double-clicks.
    return ClassProcedure(className) ? CS_DBLCLKS : 0;
}

} // namespace platform
