/*
 * Wraps a tooltip window: Create makes the popup and subclasses it, and the other methods talk to
 * it by messages, with TOOLINFOW naming a tool by its window and id. Create must succeed before
 * tools are added or events relayed.
 */
#include "platform/mfc/ToolTipCtrl.h"

#include <string>

CToolTipCtrl::~CToolTipCtrl()
{
    // The window goes while this object is still whole: its WM_NCDESTROY reaches OnNcDestroy,
    // which detaches the handle, so ~CWnd finds nothing to restore.
    if (IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    if (m_hWnd || !parent || !IsWindow(parent->m_hWnd))
        return FALSE;
    // A popup window is owned by the top-level window of the window it is made for.
    HWND owner = parent->m_hWnd;
    // For a button inside a child pane of a dialog, the climb passes the pane and stops at the
    // dialog, the first window without WS_CHILD.
    while ((GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) && ::GetParent(owner))
        owner = ::GetParent(owner);
    platform::RegisterToolTipClass();
    HWND hwnd = CreateWindowExW(0, kToolTipClass, nullptr, WS_POPUP | style, 0, 0, 0, 0, owner, 0);
    return hwnd ? SubclassWindow(hwnd) : FALSE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, const RECT* rect, UINT_PTR toolId)
{
    if (!wnd)
        return FALSE;
    std::wstring copy = text ? text : L"";
    TOOLINFOW info;
    info.hwnd = wnd->m_hWnd;
    info.uId = toolId;
    if (rect)
        info.rect = *rect;
    info.lpszText = copy.data();
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::RelayEvent(MSG* msg)
{
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const
{
    // Zeroed, so the result is empty when the control writes nothing.
    WCHAR buffer[256] = {};
    TOOLINFOW info;
    info.hwnd = wnd ? wnd->m_hWnd : nullptr;
    info.uId = toolId;
    info.lpszText = buffer;
    ::SendMessageW(m_hWnd, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    text = buffer;
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}
