/*
 * Binds framework objects to windows and routes messages through them. SubclassWindow attaches an
 * object and puts AfxWndProc in front of the window's own procedure; from then on a message goes
 * from AfxWndProc to WindowProc, OnWndMsg and the message maps, and to DefWindowProc if no entry
 * takes it. Handlers reach the default processing through Default, which reads the message from a
 * stack that AfxWndProc keeps. The binding ends in OnNcDestroy, Detach or the destructor,
 * whichever comes first.
 */
#include "platform/mfc/Wnd.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/OleControlSite.h"
#include "platform/mfc/WinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The message being handled, so that Default() can pass it on.
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A stack, because a handler can send another message before it returns; the last entry is the
// innermost message.
std::vector<CurrentMessage> g_messageStack;

// Temporary framework objects for windows that have none of their own.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& temporaryWnds()
{
    // The map owns these objects. A pointer from it lasts only until a later FromHandle call finds
    // its window gone, so callers should not keep it.
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

bool entryMatches(const AFX_MSGMAP_ENTRY& entry, UINT message, UINT code, UINT id)
{
    if (entry.nMessage != message)
        return false;
    // Both ends of the id range count: an entry for code 0 with ids 100 to 110 takes 110 but not
    // 111.
    if (message == WM_COMMAND)
        return entry.nCode == code && id >= entry.nID && id <= entry.nLastID;
    // A reflected command is looked up in the control's own map, so the id says nothing and
    // OnChildNotify passes 0 for it.
    if (message == WM_COMMAND + WM_REFLECT_BASE)
        return entry.nCode == code;
    return true;
}

// The procedure a window goes back to when its framework object lets go of it: the one it had
// before, or its class's own.
LONG_PTR restoredProc(WNDPROC super, HWND hwnd)
{
    // m_pfnSuper is null when the object was attached but never took over the procedure.
    return super ? reinterpret_cast<LONG_PTR>(super) : static_cast<LONG_PTR>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
}

// The window manager knows nothing of the framework; it calls up only through these hooks, which are
// in place before the first framework object can be attached to a window.
void releaseHandle(HWND hwnd)
{
    CWnd::FromHandlePermanent(hwnd)->m_hWnd = nullptr;
}

void registerFrameworkHooks()
{
    // The initialiser of a local static runs once, so later CWnd constructors skip the
    // registration.
    static const bool registered = [] {
        platform::SetPreTranslateHook(AfxPreTranslateMessage);
        platform::SetWindowFreedHook(releaseHandle);
        return true;
    }();
    (void)registered;
}

} // namespace

const CRuntimeClass CObject::classCObject = { "CObject", nullptr, nullptr };
const CRuntimeClass CWnd::classCWnd = { "CWnd", &CObject::classCObject, nullptr };

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

const CRuntimeClass* CWnd::GetRuntimeClass() const
{
    return &classCWnd;
}

bool CCmdTarget::DispatchToMaps(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Goes from the most derived map to the base maps, each list ending at an entry without a
    // function. A handler that returns false lets the search go on, so a base class entry can
    // still take the message.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry && entry->pfn; ++entry) {
            if (entryMatches(*entry, message, code, id) && entry->pfn(this, wParam, lParam, result))
                return true;
        }
    }
    return false;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root of each chain: a list holding just its terminator, and no base map, which ends the
    // walk in DispatchToMaps.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, nullptr } };
    static const AFX_MSGMAP map = { nullptr, &entries[0] };
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// This entry is what unbinds an object from a dying window. A derived class that handles
// WM_NCDESTROY must call CWnd::OnNcDestroy, or the object keeps its handle and its control sites.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd()
{
    registerFrameworkHooks();
}

CWnd::~CWnd()
{
    // A temporary object holds a handle without being attached, so it fails the last test and
    // leaves the window's procedure alone when it is dropped.
    if (m_hWnd && IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this) {
        // The object goes before its window: the window keeps living with its class procedure.
        platform::SetWindowObject(m_hWnd, nullptr);
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, restoredProc(m_pfnSuper, m_hWnd));
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    // Only a CWnd attaches itself to a window record.
    return static_cast<CWnd*>(platform::GetWindowObject(hwnd));
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hwnd))
        return permanent;
    auto& map = temporaryWnds();
    // Temporary objects of windows that went away are dropped as new ones are made.
    for (auto it = map.begin(); it != map.end();) {
        if (!IsWindow(it->first))
            it = map.erase(it);
        else
            ++it;
    }
    // Repeated calls for one window return the same temporary object.
    auto& slot = map[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_bTemporary = true;
    }
    slot->m_hWnd = hwnd;
    return slot.get();
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    // One object serves one window: an object that already has a handle and a window that already
    // has an object are both refused.
    if (!IsWindow(hwnd) || m_hWnd || platform::GetWindowObject(hwnd))
        return FALSE;
    // The object is attached before PreSubclassWindow, which works on its window; the window's
    // messages reach the framework only after it, as in the framework's own subclassing.
    m_hWnd = hwnd;
    platform::SetWindowObject(hwnd, this);
    PreSubclassWindow();
    // The procedure replaced here is kept, because DefWindowProc forwards unhandled messages to it
    // and Detach puts it back.
    m_pfnSuper = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (IsWindow(hwnd) && FromHandlePermanent(hwnd) == this) {
        platform::SetWindowObject(hwnd, nullptr);
        // If other code has subclassed the window since, its procedure stays in place. When that
        // one calls on to AfxWndProc, no object is found and the message goes to the class
        // procedure.
        if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc))
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, restoredProc(m_pfnSuper, hwnd));
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::Create(LPCWSTR, LPCWSTR, DWORD, const RECT&, CWnd*, UINT, void*)
{
    return FALSE;
}

BOOL CWnd::CreateControl(const CLSID& clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (m_hWnd || !parent || !IsWindow(parent->m_hWnd))
        return FALSE;
    IUnknown* control = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control))))
        return FALSE;
    // The site exists before the window does, with a null handle that is filled in once the
    // control has made its window. It stays local until then, so each early return destroys it.
    auto site = std::make_unique<COleControlSite>(control, nullptr, static_cast<int>(id));
    // This value remains when the control offers neither persistence interface, and creation then
    // fails below.
    HRESULT hr = E_NOINTERFACE;
    void* persist = nullptr;
    // A control must be initialised, here to its empty state, before it is asked for a window.
    // Each interface is released as soon as it has been used.
    if (SUCCEEDED(control->QueryInterface(IID_IPersistMemory, &persist))) {
        hr = static_cast<IPersistMemory*>(persist)->InitNew();
        static_cast<IPersistMemory*>(persist)->Release();
    } else if (SUCCEEDED(control->QueryInterface(IID_IPersistStreamInit, &persist))) {
        hr = static_cast<IPersistStreamInit*>(persist)->InitNew();
        static_cast<IPersistStreamInit*>(persist)->Release();
    }
    void* windowed = nullptr;
    if (FAILED(hr) || FAILED(control->QueryInterface(IID_IOleControlWindow, &windowed)))
        return FALSE;
    HWND hwnd = nullptr;
    hr = static_cast<IOleControlWindow*>(windowed)->CreateControlWindow(parent->m_hWnd, rect, static_cast<int>(id), style, &hwnd);
    static_cast<IOleControlWindow*>(windowed)->Release();
    if (FAILED(hr) || !hwnd)
        return FALSE;
    if (windowName)
        platform::StoreWindowText(hwnd, windowName);
    site->m_hWnd = hwnd;
    m_pOwnedSite = std::move(site);
    m_pCtrlSite = m_pOwnedSite.get();
    // Comes last so that PreSubclassWindow, which runs inside it, can already call the control
    // through m_pCtrlSite.
    return SubclassWindow(hwnd);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PreSubclassWindow()
{
}

void CWnd::PostNcDestroy()
{
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calling DefWindowProcW directly for a subclassed window would skip the control's own
    // behaviour, such as its painting.
    if (m_pfnSuper)
        return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT local = 0;
    // Only WM_COMMAND packs a notification code into wParam; the colour messages carry a device
    // context there, so their code is 0.
    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    if (!DispatchToMaps(message + WM_REFLECT_BASE, code, 0, wParam, lParam, &local))
        return FALSE;
    if (result)
        *result = local;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The high word is the notification code and the low word the id: 0x00010064 is code 1 from id
    // 100.
    return DispatchToMaps(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), wParam, lParam, &result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Only an attached object can have handlers of its own, so no temporary one is made for the
    // child.
    CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    return child ? child->OnChildNotify(message, wParam, lParam, result) : FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    // Order matters: a control that handles its own notification keeps it from the parent. Menu
    // commands have a zero lParam and go straight to OnCommand.
    case WM_COMMAND:
        // A control's notification is first offered back to the control itself.
        if (lParam && ReflectChildNotify(message, wParam, lParam, result))
            return TRUE;
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        // OnCommand has already searched the maps with the code and id, so the search at the end
        // would only repeat it without them.
        return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        LRESULT brush = 0;
        // A zero brush counts as no answer even if the child had a handler, and this window's own
        // map is tried next.
        if (ReflectChildNotify(message, wParam, lParam, &brush) && brush) {
            *result = brush;
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    return DispatchToMaps(message, 0, 0, wParam, lParam, result) ? TRUE : FALSE;
}

LRESULT CWnd::Default()
{
    if (g_messageStack.empty())
        return 0;
    // Copied, because the default processing can send further messages, and the push in AfxWndProc
    // may move the vector's storage.
    const CurrentMessage current = g_messageStack.back();
    return DefWindowProc(current.message, current.wParam, current.lParam);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* timerProc)
{
    return ::SetTimer(m_hWnd, id, elapseMs, timerProc);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

void CWnd::GetDlgItem(int id, HWND* out) const
{
    if (out)
        *out = ::GetDlgItem(m_hWnd, id);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

void CWnd::GetClientRect(RECT* rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::ScreenToClient(POINT* point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(RECT* rect) const
{
    // Each corner is converted as a point of its own, so the rectangle moves without changing its
    // size.
    POINT topLeft { rect->left, rect->top };
    POINT bottomRight { rect->right, rect->bottom };
    ::ScreenToClient(m_hWnd, &topLeft);
    ::ScreenToClient(m_hWnd, &bottomRight);
    *rect = { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
}

void CWnd::ClientToScreen(POINT* point) const
{
    ::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(RECT* rect) const
{
    POINT topLeft { rect->left, rect->top };
    POINT bottomRight { rect->right, rect->bottom };
    ::ClientToScreen(m_hWnd, &topLeft);
    ::ClientToScreen(m_hWnd, &bottomRight);
    *rect = { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // A null insertAfter becomes a null handle, which is HWND_TOP, unless the flags keep the
    // z-order.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}

void CWnd::SetWindowText(LPCWSTR text)
{
    ::SetWindowTextW(m_hWnd, text);
}

void CWnd::GetWindowText(CString& text) const
{
    text = IsWindow(m_hWnd) ? CString(platform::WindowText(m_hWnd)) : CString();
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::SetFont(HFONT font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CWnd::GetFont() const
{
    return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    QWidget* widget = platform::WindowWidget(m_hWnd);
    if (!widget)
        return;
    // Without an alternate owner the window's real owner is used. If that is hidden, minimised or
    // absent, the window is centred in the screen's available area instead.
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : GetWindow(m_hWnd, GW_OWNER);
    const QWidget* ownerWidget = platform::WindowWidget(owner);
    QRect area;
    if (ownerWidget && ownerWidget->isVisible() && !ownerWidget->isMinimized())
        area = ownerWidget->frameGeometry();
    else if (QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    const QSize size = widget->frameGeometry().size();
    // QRect::center rounds down, hence the added 1. In an area from 0 to 99 the centre is 49, and
    // a window 40 wide goes to 49 - 20 + 1 = 30, leaving 30 on both sides.
    widget->move(area.center().x() - size.width() / 2 + 1, area.center().y() - size.height() / 2 + 1);
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}

CDC* CWnd::GetDC()
{
    // The caller owns the object and must give it back through ReleaseDC of the same window, which
    // frees both the context and the object.
    auto* dc = new CDC;
    dc->m_hDC = ::GetDC(m_hWnd);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
        return 0;
    const int result = ::ReleaseDC(m_hWnd, dc->m_hDC);
    delete dc;
    return result;
}

void CWnd::InvokeHelper(DISPID dispId, WORD flags, VARTYPE returnType, void* returnValue, const BYTE* paramInfo, ...)
{
    // A wrapper that is not bound to a control does nothing.
    if (!m_pCtrlSite)
        return;
    va_list args;
    va_start(args, paramInfo);
    // InvokeHelperV reports failure by throwing, and va_end has to run on that path too.
    try {
        m_pCtrlSite->InvokeHelperV(dispId, flags, returnType, returnValue, paramInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::OnPaint()
{
    // The default handlers ignore their arguments: Default resends the message with the wParam and
    // lParam it arrived with, so changed arguments have no effect. Outside a message it returns 0.
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnNcDestroy()
{
    // Must come first, since DefWindowProc needs m_hWnd, which Detach clears.
    Default();
    // The framework forgets its main window as the window goes.
    if (AfxGetMainWnd() == this)
        AfxClearMainWnd();
    m_pCtrlCont.reset();
    Detach();
    // This pointer owns nothing and may refer to m_pOwnedSite, so it is cleared before that site
    // is destroyed.
    m_pCtrlSite = nullptr;
    m_pOwnedSite.reset();
    // Last, because an override may delete the object; no member may be touched after this call.
    PostNcDestroy();
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) {
        // Messages can still arrive after the object has let go of the window, and they get the
        // behaviour of the window's class.
        const auto classProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
        return classProc ? classProc(hwnd, message, wParam, lParam) : 0;
    }

    // Pushed before WindowProc so that Default works in each handler, and popped only after a
    // caught exception has been turned into a result.
    g_messageStack.push_back({ hwnd, message, wParam, lParam });
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (const CException& e) {
        MSG msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        // The exception ends here and becomes the message's result, so it does not unwind into the
        // code that sent the message.
        result = AfxProcessWndProcException(e, &msg);
    }
    g_messageStack.pop_back();
    return result;
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    for (HWND hwnd = msg->hwnd; IsWindow(hwnd); hwnd = ::GetParent(hwnd)) {
        // Windows without an attached object are passed over, but their parents are still asked.
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd)) {
            if (wnd->PreTranslateMessage(msg))
                return TRUE;
        }
        // For a popup, GetParent would return its owner; stopping here keeps a dialog's messages
        // from being offered to the window that owns it.
        if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}
