#include "hyperlink/HyperLink.h"

#include "hyperlink/LinkOpening.h"
#include "platform/win32/kernel/Module.h"

#include <string>

namespace {

constexpr UINT kHoverPeriodMs = 100;
// The rows below the label that a leave repaints too, so that no trace of the underline stays.
constexpr int kUnderlineSlack = 10;
constexpr UINT kHandCursorId = 106;
// Set in a key message's lParam when the key was already down: a held key's repeated press.
constexpr LPARAM kKeyWasDown = LPARAM(1) << 30;

} // namespace

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_CONTROL_REFLECT(STN_CLICKED, OnLabelClicked)
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SETFOCUS, OnSetFocus)
    ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
END_MESSAGE_MAP()

CHyperLink::CHyperLink()
    : m_colorLink(RGB(0, 0, 238))
    , m_colorVisited(RGB(85, 26, 139))
    , m_colorHover(RGB(255, 0, 0))
    , m_bPointerOver(FALSE)
    , m_bFocused(FALSE)
    , m_bWasOpened(FALSE)
    , m_underlineMode(-1)
    , m_bFitToText(TRUE)
    , m_hHandCursor(nullptr)
    , m_hoverTimerId(100)
{
}

CHyperLink::~CHyperLink()
{
    m_fontUnderlined.DeleteObject();
    m_fontPlain.DeleteObject();
    m_tip.DestroyWindow();
    m_target.Empty();
    // The cursor is the label's own copy.
    if (m_hHandCursor)
        DestroyIcon(m_hHandCursor);
}

void CHyperLink::PreSubclassWindow()
{
    // Without the notify style the static control reports no clicks; as a tab stop the label can
    // be reached from the keyboard, after the items before it in its dialog.
    ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) | static_cast<LONG>(SS_NOTIFY | WS_TABSTOP));

    if (m_target.IsEmpty())
        GetWindowText(m_target);
    CString text;
    GetWindowText(text);
    if (text.IsEmpty())
        SetWindowText(m_target);

    HFONT base = GetFont();
    if (!base)
        base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!base)
        base = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    // Without any font the label keeps whatever its window shows and never changes it.
    LOGFONTW lf;
    if (base && GetObjectW(base, sizeof(lf), &lf) == static_cast<int>(sizeof(lf))) {
        m_fontPlain.CreateFontIndirect(&lf);
        lf.lfUnderline = TRUE;
        m_fontUnderlined.CreateFontIndirect(&lf);
    }

    ResizeToText();
    LoadHandCursor();

    CRect client;
    GetClientRect(&client);
    m_tip.Create(this);
    m_tip.AddTool(this, m_target, &client, 1);

    CStatic::PreSubclassWindow();
}

BOOL CHyperLink::DestroyWindow()
{
    KillTimer(m_hoverTimerId);
    return CStatic::DestroyWindow();
}

BOOL CHyperLink::PreTranslateMessage(MSG* msg)
{
    // The tooltip was added without subclassing the label: it learns of the pointer only from here.
    m_tip.RelayEvent(msg);
    // Enter and Space open the focused label's target, before the dialog takes Enter as its default
    // command; a held key does not open it again.
    if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE)) {
        if (!(msg->lParam & kKeyWasDown))
            OnLabelClicked();
        return TRUE;
    }
    return CStatic::PreTranslateMessage(msg);
}

HBRUSH CHyperLink::CtlColor(CDC* dc, UINT)
{
    if (m_bPointerOver)
        dc->SetTextColor(m_colorHover);
    else if (m_bWasOpened)
        dc->SetTextColor(m_colorVisited);
    else
        dc->SetTextColor(m_colorLink);
    dc->SetBkMode(TRANSPARENT);
    // A hollow brush: the static paints no background behind the text; OnEraseBkgnd did.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

BOOL CHyperLink::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CHyperLink::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bPointerOver) {
        m_bPointerOver = TRUE;
        ShowUnderline();
        Invalidate(TRUE);
        SetTimer(m_hoverTimerId, kHoverPeriodMs, nullptr);
    }
    CStatic::OnMouseMove(flags, point);
}

void CHyperLink::OnTimer(UINT_PTR id)
{
    const DWORD pos = GetMessagePos();
    CPoint point(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    if (!PtInRect(&client, point)) {
        m_bPointerOver = FALSE;
        KillTimer(m_hoverTimerId);
        ShowUnderline();
        client.bottom += kUnderlineSlack;
        InvalidateRect(&client, TRUE);
    }
    CStatic::OnTimer(id);
}

LRESULT CHyperLink::OnSetFocus(WPARAM, LPARAM)
{
    m_bFocused = TRUE;
    ShowUnderline();
    Invalidate(TRUE);
    return Default();
}

LRESULT CHyperLink::OnKillFocus(WPARAM, LPARAM)
{
    m_bFocused = FALSE;
    ShowUnderline();
    Invalidate(TRUE);
    return Default();
}

// Underlined always (mode 1), never (mode 0), or while the pointer is over the label (-1); in every
// mode the focus shows as the underline.
void CHyperLink::ShowUnderline()
{
    const bool underlined = m_underlineMode == 1 || m_bFocused || (m_underlineMode == -1 && m_bPointerOver);
    CFont& font = underlined ? m_fontUnderlined : m_fontPlain;
    if (font.GetSafeHandle())
        SetFont(font, TRUE);
}

BOOL CHyperLink::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hHandCursor)
        return FALSE;
    ::SetCursor(m_hHandCursor);
    return TRUE;
}

void CHyperLink::OnLabelClicked()
{
    m_bPointerOver = FALSE;
    const UINT code = OpenTarget(m_target);
    m_bWasOpened = code > 32 ? TRUE : FALSE;
    if (m_bWasOpened) {
        if (::IsWindow(m_hWnd))
            Invalidate(TRUE);
        return;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    ShowOpenError(static_cast<int>(code));
}

void CHyperLink::ResizeToText()
{
    if (!::IsWindow(m_hWnd) || !m_bFitToText)
        return;

    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    if (CWnd* parent = GetParent()) {
        parent->ScreenToClient(&window);
        parent->ScreenToClient(&client);
    }

    CString text;
    GetWindowText(text);
    CDC* dc = GetDC();
    const HGDIOBJ previous = dc->SelectObject(static_cast<HGDIOBJ>(m_fontUnderlined.GetSafeHandle()));
    SIZE extent;
    GetTextExtentPoint32W(dc->GetSafeHdc(), text, text.GetLength(), &extent);
    dc->SelectObject(previous);
    ReleaseDC(dc);

    // The text's extent plus the window's frame.
    const int width = extent.cx + (window.Width() - client.Width());
    const int height = extent.cy + (window.Height() - client.Height());

    const DWORD style = GetStyle();
    if (style & SS_CENTERIMAGE) {
        const int d = (window.Height() - height) / 2;
        window.top += d;
        window.bottom -= d;
    } else {
        window.bottom = window.top + height;
    }
    // Single style bits, centre before right, as the label has always looked at them.
    if (style & SS_CENTER) {
        const int d = (window.Width() - width) / 2;
        window.left += d;
        window.right -= d;
    } else if (style & SS_RIGHT) {
        window.left = window.right - width;
    } else {
        window.right = window.left + width;
    }

    SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(), SWP_NOZORDER);
}

void CHyperLink::LoadHandCursor()
{
    if (m_hHandCursor)
        return;
    WCHAR directory[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::wstring path = std::wstring(directory) + L"\\winhlp32.exe";
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        return;
    if (HCURSOR cursor = LoadCursorW(module, MAKEINTRESOURCE(kHandCursorId)))
        m_hHandCursor = CopyIcon(cursor);
    FreeLibrary(module);
}
