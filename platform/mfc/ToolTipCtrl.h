#pragma once

// CToolTipCtrl, the framework's object for a common tooltip control (comctl/ToolTip.h).

#include "platform/mfc/String.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/comctl/ToolTip.h"

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl() = default;
    // Destroys the control's window.
    ~CToolTipCtrl() override;

    // Creates the control's window, owned by the top-level window of `parent`.
    BOOL Create(CWnd* parent, DWORD style = 0);
    using CWnd::Create;
    // Adds a tool of `wnd`: `rect` in its client coordinates (nullptr: none), `text` copied.
    BOOL AddTool(CWnd* wnd, LPCWSTR text, const RECT* rect, UINT_PTR toolId);
    // Hands the control one message of the thread's message loop.
    void RelayEvent(MSG* msg);
    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const;
    int GetToolCount() const;
};
