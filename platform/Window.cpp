/*
 * Implements Win32 window calls on top of Qt: a window handle points to a heap record tied to one
 * QWidget, and three tables hold the live handles, the child lists and the way back from widget to
 * handle. Qt input passes an application-wide event filter, becomes an MSG and is offered to
 * AfxPreTranslateMessage; if that declines, Qt delivers the event to the widget as usual. Posted
 * messages and timer ticks arrive through one Dispatcher object and reach the window procedure
 * through SendMessageW. A handle is registered before WM_CREATE and removed after WM_NCDESTROY, so
 * it counts as a window during both.
 */
#include "platform/Window.h"

#include "platform/Gdi.h"
#include "platform/KeyboardMove.h"
#include "platform/LayerWidget.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Membership here is what makes a handle valid. The lookup compares addresses and reads nothing
// through the pointer, so a handle whose record is already deleted can still be tested.
std::unordered_set<HWND>& liveWindows()
{
    static std::unordered_set<HWND> windows;
    return windows;
}

// Children in order of creation, keyed by parent. An owned top-level window is not listed, because
// its record has an owner and no parent.
std::unordered_map<HWND, std::vector<HWND>>& childLists()
{
    static std::unordered_map<HWND, std::vector<HWND>> children;
    return children;
}

std::unordered_map<const QWidget*, HWND>& widgetIndex()
{
    static std::unordered_map<const QWidget*, HWND> index;
    return index;
}

DWORD g_messagePos = 0;

// The pointer as the layer last saw it in its own windows' events, and the widget it was over. The
// desktop is never asked where the pointer is: Wayland does not tell a program.
QPoint g_pointer;
// A QPointer turns null when its widget is deleted, so KnownPointerWidget cannot hand out a
// dangling pointer.
QPointer<QWidget> g_pointerWidget;

// Packs x into the low word and y into the high word. Only 16 bits of each survive, so (-1, 5)
// becomes 0x0005FFFF and a reader must take the halves as signed.
void recordMessagePos(const QPoint& global)
{
    g_messagePos = MAKELONG(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()));
}

// Posted messages and window timers travel through this one object, so that a message for a window
// that has gone meanwhile is dropped rather than delivered to freed memory.
class Dispatcher final : public QObject {
public:
    static constexpr QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x57);

    struct PostedEvent final : QEvent {
        explicit PostedEvent(const MSG& m) : QEvent(kPostedMessage), msg(m) { }
        MSG msg;
    };

    struct Timer {
        HWND hwnd;
        UINT_PTR id;
    };
    // Maps a Qt timer id back to the window and its own timer id. It mirrors the timers map in
    // each window record, and SetTimer and KillTimer must change both together.
    std::unordered_map<int, Timer> timers;

    static Dispatcher& instance()
    {
        // Created on first use and never deleted, so teardown of statics at exit cannot remove it
        // under a late caller. It belongs to the thread that first asks for it, whose event loop
        // delivers the messages and ticks.
        static Dispatcher* dispatcher = new Dispatcher;
        return *dispatcher;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == kPostedMessage) {
            const MSG& m = static_cast<PostedEvent*>(e)->msg;
            // The test belongs here, at delivery, because the window may have been destroyed since
            // PostMessageW checked it.
            if (IsWindow(m.hwnd)) {
                recordMessagePos(g_pointer);
                // Pre-translation gets a copy to work on; changes it makes there do not reach the
                // SendMessageW below, which uses the message as it was posted.
                MSG copy = m;
                if (!AfxPreTranslateMessage(&copy))
                    SendMessageW(m.hwnd, m.message, m.wParam, m.lParam);
            }
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override
    {
        const auto it = timers.find(e->timerId());
        if (it == timers.end())
            return;
        // Copied out of the map because the WM_TIMER handler may kill or restart this timer, which
        // erases the entry behind the iterator.
        const Timer timer = it->second;
        if (!IsWindow(timer.hwnd))
            return;
        recordMessagePos(g_pointer);
        SendMessageW(timer.hwnd, WM_TIMER, timer.id, 0);
    }
};

// The widget and parent fields must be filled in before this call, since both serve as keys. From
// here on IsWindow accepts the handle.
HWND registerWindow(HWND hwnd)
{
    liveWindows().insert(hwnd);
    widgetIndex()[hwnd->widget] = hwnd;
    if (hwnd->parent)
        childLists()[hwnd->parent].push_back(hwnd);
    return hwnd;
}

// Climbs only while the window is a child, so it stops at an owned dialog and does not go on to
// the owner. A child without a parent is its own top level.
HWND topLevelOf(HWND hwnd)
{
    while (hwnd && (hwnd->style & WS_CHILD) && hwnd->parent)
        hwnd = hwnd->parent;
    return hwnd;
}

UINT virtualKeyFromQt(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. Both become VK_TAB here, and MessageFromInput
    // keeps the difference in lParam.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_F4:
        return VK_F4;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        // Qt's codes for A to Z and 0 to 9 equal the virtual-key codes, 0x41 for A for instance,
        // so they pass through unchanged.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return static_cast<UINT>(key);
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<UINT>(key);
        return 0;
    }
}

// The message that a Qt input event stands for, or WM_NULL.
UINT messageForInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
    // The pointer entering a window moves it there, as far as the window can tell, as on Windows.
    case QEvent::Enter:
        return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<const QMouseEvent*>(e)->button();
        if (button == Qt::RightButton)
            return WM_RBUTTONDOWN;
        if (button == Qt::MiddleButton)
            return WM_MBUTTONDOWN;
        // Only the left button keeps its double-click; the second press of the right or middle
        // button has already returned as a plain button-down message.
        return e->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    }
    case QEvent::MouseButtonRelease: {
        const auto button = static_cast<const QMouseEvent*>(e)->button();
        if (button == Qt::RightButton)
            return WM_RBUTTONUP;
        if (button == Qt::MiddleButton)
            return WM_MBUTTONUP;
        return WM_LBUTTONUP;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(e);
        return (key->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(e);
        return (key->modifiers() & Qt::AltModifier) ? WM_SYSKEYUP : WM_KEYUP;
    }
    default:
        return WM_NULL;
    }
}

// Builds the wParam of a mouse message by adding bits: the left button held with Ctrl gives 0x0001
// | 0x0008 = 0x0009. On a release Qt no longer counts the released button among buttons(), so its
// bit is clear.
WPARAM mouseKeyFlags(const QSinglePointEvent* e)
{
    WPARAM flags = 0;
    if (e->buttons() & Qt::LeftButton)
        flags |= 0x0001;
    if (e->buttons() & Qt::RightButton)
        flags |= 0x0002;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= 0x0004;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= 0x0008;
    return flags;
}

} // namespace

namespace platform {

// Besides filling `out`, this records the pointer position and widget for mouse events, and the
// message position for every event it converts. When it returns false it has changed nothing.
// `hwnd` must be a live window, as its fields are read without a test.
bool MessageFromInput(HWND hwnd, const QEvent* e, MSG* out)
{
    const UINT message = messageForInput(e);
    if (message == WM_NULL)
        return false;
    out->hwnd = hwnd;
    // The second press of a double-click is WM_LBUTTONDBLCLK only for a window whose class takes
    // double-clicks; any other window gets a second WM_LBUTTONDOWN, as on Windows.
    out->message = message == WM_LBUTTONDBLCLK && !(hwnd->classStyle & CS_DBLCLKS) ? WM_LBUTTONDOWN : message;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(e);
        out->wParam = virtualKeyFromQt(key->key());
        out->lParam = 0;
        if (key->key() == Qt::Key_Backtab)
            out->lParam = 1;   // the layer marks Shift+Tab so that the dialog manager walks backwards
        // A key event carries no position, so the message gets the last one seen in a mouse event.
        out->pt = { g_pointer.x(), g_pointer.y() };
    } else {
        // The cast holds because only mouse and enter events get this far besides keys, and in Qt
        // 6 these all derive from QSinglePointEvent.
        const auto* mouse = static_cast<const QSinglePointEvent*>(e);
        const QPoint global = mouse->globalPosition().toPoint();
        g_pointer = global;
        g_pointerWidget = hwnd->widget;
        POINT client { global.x(), global.y() };
        ScreenToClient(hwnd, &client);
        out->wParam = mouseKeyFlags(mouse);
        // lParam is relative to the client area and pt to the screen. With the client area at
        // (100, 50) and the pointer at (130, 70), lParam holds 30 and 20 while pt holds 130 and
        // 70.
        out->lParam = MAKELPARAM(client.x, client.y);
        out->pt = { global.x(), global.y() };
    }
    recordMessagePos(QPoint(out->pt.x, out->pt.y));
    return true;
}

// The message pump: every input event that reaches a window of the layer is first offered to the
// pre-translation walk, as a Windows message loop does before it dispatches a message. Input for a
// disabled top-level window is dropped here.
class MessagePump final : public QObject {
public:
    explicit MessagePump(QObject* parent) : QObject(parent) { }

protected:
    // Returning true ends the event here, before the widget sees it; false lets Qt deliver it. So
    // true is returned just for a disabled window and for a message that pre-translation consumed.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // An application filter also sees events of objects that are not widgets, such as the
        // QWindow behind a top-level widget, which gets the same input first.
        if (!watched->isWidgetType())
            return false;
        const UINT message = messageForInput(e);
        if (message == WM_NULL)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!isFirstDelivery(widget, e))
            return false;
        const HWND hwnd = WindowAtOrAbove(widget);
        if (!hwnd)
            return false;
        // A window of Qt's own (a message box, a menu) keeps its input, also when its parent widget
        // belongs to a window of the layer.
        if (hwnd->widget && hwnd->widget->window() != widget->window())
            return false;
        const HWND top = topLevelOf(hwnd);
        // The style bit is tested on the top-level window, so input to its children is stopped as
        // well.
        if (top && (top->style & WS_DISABLED))
            return true;
        MSG msg;
        if (!MessageFromInput(hwnd, e, &msg))
            return false;
        return AfxPreTranslateMessage(&msg) != FALSE;
    }

private:
    // Qt offers an unhandled input event to each parent in turn; the pump looks at it once, on its
    // way to the widget that first receives it.
    static bool isFirstDelivery(QWidget* widget, QEvent* e)
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            // Keys go to the application's focus item, or to the window without one. While the
            // application still counts another window as active (a dialog that has just opened
            // takes its keys first), they go to this window's own focus item.
            QWidget* window = widget->window();
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus->window() != window)
                focus = window->focusWidget();
            // With the focus on a button, a key is looked at when it reaches the button; if the
            // button ignores it and Qt offers it to the dialog, this is false and pre-translation
            // does not run twice.
            return widget == (focus ? focus : window);
        }
        const auto* mouse = static_cast<QSinglePointEvent*>(e);
        // The first receiver of a mouse event is the innermost widget, the one with no child under
        // the pointer. A widget that has grabbed the mouse receives it whatever lies below.
        return widget->childAt(mouse->position().toPoint()) == nullptr || QWidget::mouseGrabber() == widget;
    }
};

void InstallMessagePump()
{
    // One pump per application, owned by it.
    static QPointer<MessagePump> pump;
    // Called for every window created, so repeats must cost nothing. Without an application it
    // does nothing and a later call tries again; the QPointer clears when the application deletes
    // its pump, so a new application gets a new one.
    if (!qApp || pump)
        return;
    pump = new MessagePump(qApp);
    qApp->installEventFilter(pump);
}

// Screen coordinates from the last mouse event, or the spot set by PointerLeftWindow; (0, 0)
// before either.
QPoint KnownPointerPosition()
{
    return g_pointer;
}

QWidget* KnownPointerWidget()
{
    return g_pointerWidget;
}

void PointerLeftWindow(QWidget* window)
{
    // Just outside the window's top-left corner: no window of the layer has the pointer any more.
    g_pointer = window->mapToGlobal(QPoint(-1, -1));
    // Forgotten only if it lies in the window that was left; a widget recorded in another window
    // stays.
    if (g_pointerWidget && g_pointerWidget->window() == window)
        g_pointerWidget = nullptr;
}

HWND WindowFromWidget(const QWidget* widget)
{
    const auto it = widgetIndex().find(widget);
    return it == widgetIndex().end() ? nullptr : it->second;
}

// Starts at the widget itself, so the inner widgets of a control lead to the window that contains
// them. The walk can cross from a Qt dialog into its parent window, which is why the pump compares
// window() afterwards. A null widget gives null.
HWND WindowAtOrAbove(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (HWND hwnd = WindowFromWidget(widget))
            return hwnd;
    }
    return nullptr;
}

// Returns a copy, so that a caller may destroy windows while it loops. The copy can then hold
// handles that are gone, and such callers test IsWindow before each use.
std::vector<HWND> ChildWindows(HWND hwnd)
{
    const auto it = childLists().find(hwnd);
    return it == childLists().end() ? std::vector<HWND> {} : it->second;
}

// Makes an existing widget a child window without sending WM_CREATE. With ownWidget false,
// freeWindow drops the record and leaves the widget undeleted.
HWND AttachForeignWidget(QWidget* widget, HWND parent, int id, DWORD style)
{
    auto* hwnd = new HWND__;
    hwnd->widget = widget;
    hwnd->ownWidget = false;
    hwnd->parent = parent;
    hwnd->style = style | WS_CHILD;
    hwnd->id = id;
    hwnd->classProc = DefWindowProcW;
    hwnd->wndProc = DefWindowProcW;
    registerWindow(hwnd);
    if (parent && parent->widget && widget->parentWidget() != parent->widget)
        widget->setParent(parent->widget);
    // Comes after setParent, because Qt hides a widget when it is given a new parent.
    widget->setVisible((style & WS_VISIBLE) != 0);
    return hwnd;
}

} // namespace platform

// Returns null for a class without a procedure. `parent` is stored as the parent of a WS_CHILD
// window and as the owner of any other, and `id` is kept only for a child.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, int id)
{
    const WNDPROC proc = platform::ClassProcedure(className);
    if (!proc)
        return nullptr;
    platform::InstallMessagePump();
    auto* hwnd = new HWND__;
    hwnd->className = className;
    hwnd->classStyle = platform::ClassStyle(className);
    hwnd->classProc = proc;
    hwnd->wndProc = proc;
    hwnd->style = style;
    hwnd->exStyle = exStyle;
    hwnd->id = (style & WS_CHILD) ? id : 0;
    hwnd->text = windowName ? windowName : L"";
    if (style & WS_CHILD)
        hwnd->parent = parent;
    else
        hwnd->owner = parent;

    auto* widget = new platform::LayerWidget(hwnd, (style & WS_CHILD) && parent ? parent->widget : nullptr);
    hwnd->widget = widget;
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    if (!(style & WS_CHILD))
        widget->configureTopLevel();
    if ((style & WS_CHILD) && (style & WS_DISABLED))
        widget->setEnabled(false);
    // Must come before WM_CREATE, because SendMessageW ignores a handle that is not registered.
    registerWindow(hwnd);

    SendMessageW(hwnd, WM_CREATE, 0, 0);
    // Only a child is shown here; a top-level window with WS_VISIBLE still waits for ShowWindow.
    if ((style & WS_VISIBLE) && (style & WS_CHILD))
        widget->show();
    return hwnd;
}

// Calls the procedure directly and returns its result. A dead window gives 0, which looks the same
// as a handler's own 0. The handler may destroy the window, so a caller that goes on using the
// handle must test it again.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd) || !hwnd->wndProc)
        return 0;
    return hwnd->wndProc(hwnd, message, wParam, lParam);
}

// Returns at once. TRUE means queued, not delivered: the message is dropped if the window goes
// first. Qt takes ownership of the event and deletes it.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return FALSE;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    QCoreApplication::postEvent(&Dispatcher::instance(), new Dispatcher::PostedEvent(msg));
    return TRUE;
}

// Calls `proc` without checking the handle, so the window must still be alive. A null procedure
// gives 0.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// The last stop for messages that a window's own procedure passes on. It reads the record without
// a test, so the handle must be live, and after WM_CLOSE or SC_CLOSE the record may be deleted.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // The characters are copied into the record, so the caller's buffer may go afterwards; a
        // null pointer clears the text.
        hwnd->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (hwnd->widget && !(hwnd->style & WS_CHILD))
            hwnd->widget->setWindowTitle(QString::fromStdWString(hwnd->text));
        if (hwnd->widget)
            hwnd->widget->update();
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(hwnd->text.size());
    case WM_SETFONT:
        // Only the handle is kept, so the font must outlive its use by the window.
        hwnd->font = reinterpret_cast<HFONT>(wParam);
        if (lParam && hwnd->widget)
            hwnd->widget->update();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(hwnd->font);
    case WM_SETICON: {
        auto* icon = reinterpret_cast<HICON>(lParam);
        // ICON_BIG selects the big slot and any other value the small one. The reference lets the
        // new icon replace the old, which is returned to the caller.
        HICON& slot = wParam == ICON_BIG ? hwnd->iconBig : hwnd->iconSmall;
        HICON old = slot;
        slot = icon;
        if (hwnd->widget && !(hwnd->style & WS_CHILD)) {
            HICON big = hwnd->iconBig, small = hwnd->iconSmall;
            if (!big || !small || big == small) {
                // One icon for every size: it stays as it is, decoded only as far as it is drawn.
                HICON only = big ? big : small;
                hwnd->widget->setWindowIcon(only ? only->icon : QIcon());
            } else {
                // Every size of both icons goes into one QIcon, so that Qt can choose, say, the
                // 16-pixel picture from the small icon and the 32-pixel one from the big.
                QIcon combined;
                for (HICON each : { big, small }) {
                    for (const QSize& size : each->icon.availableSizes())
                        combined.addPixmap(each->icon.pixmap(size));
                }
                hwnd->widget->setWindowIcon(combined);
            }
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? hwnd->iconBig : hwnd->iconSmall);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    // The low four bits of wParam are masked off before the comparison, so 0xF012 counts as
    // 0xF010, which is SC_MOVE.
    case WM_SYSCOMMAND:
        // The standard window commands. The window manager owns the frame on this desktop: Move
        // asks it to let the user move the window, as far as it supports that.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MOVE && hwnd->widget && hwnd->widget->windowHandle()
                 && platform::PlatformMovesWindows(QGuiApplication::platformName())) {
            // Chosen with the keyboard (lParam 0), the window follows the arrow keys, as on Windows;
            // chosen with the mouse, it follows the pointer.
            if (lParam == 0)
                platform::RunKeyboardMove(hwnd);
            else
                hwnd->widget->windowHandle()->startSystemMove();
        }
        else if ((wParam & 0xFFF0) == SC_MINIMIZE && hwnd->widget)
            hwnd->widget->showMinimized();
        else if ((wParam & 0xFFF0) == SC_RESTORE && hwnd->widget)
            hwnd->widget->showNormal();
        return 0;
    case WM_SETCURSOR:
        // A child first asks its parent, which may set a cursor of its own; otherwise the arrow.
        if ((hwnd->style & WS_CHILD) && hwnd->parent && SendMessageW(hwnd->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT)
            SetCursor(LoadArrowCursor());
        return FALSE;
    // Climbs from parent to parent until a procedure handles it; wParam passes unchanged, so the
    // handler still learns which window was asked.
    case WM_CONTEXTMENU:
        if ((hwnd->style & WS_CHILD) && hwnd->parent)
            SendMessageW(hwnd->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        RECT rect;
        GetClientRect(hwnd, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    // Sent as a new message rather than handled in the case above, so that a window's own
    // WM_ERASEBKGND handler paints behind the icon too.
    case WM_ICONERASEBKGND:
        return SendMessageW(hwnd, WM_ERASEBKGND, wParam, 0);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // The same brush that WM_ERASEBKGND fills with, so a control's background matches the
        // dialog around it.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        // WM_QUERYDRAGICON among them: no icon of the window's own to drag.
        return 0;
    }
}

DWORD GetMessagePos()
{
    return g_messagePos;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void*)
{
    // Refusing a window that is being destroyed keeps a WM_DESTROY or WM_NCDESTROY handler from
    // leaving a timer behind for a deleted record.
    if (!IsWindow(hwnd) || hwnd->destroying)
        return 0;
    Dispatcher& dispatcher = Dispatcher::instance();
    // Setting a timer again under the same id restarts it, as on Windows.
    KillTimer(hwnd, id);
    // At least 1 ms, because a Qt timer of 0 fires on every pass of the event loop.
    const int qtId = dispatcher.startTimer(static_cast<int>(std::max<UINT>(elapseMs, 1)));
    if (qtId == 0)
        return 0;
    hwnd->timers[id] = qtId;
    dispatcher.timers[qtId] = { hwnd, id };
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    if (!IsWindow(hwnd))
        return FALSE;
    const auto it = hwnd->timers.find(id);
    if (it == hwnd->timers.end())
        return FALSE;
    Dispatcher& dispatcher = Dispatcher::instance();
    // The window's own entry goes last, since both calls before it read the Qt id through that
    // iterator.
    dispatcher.killTimer(it->second);
    dispatcher.timers.erase(it->second);
    hwnd->timers.erase(it);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return hwnd && liveWindows().count(hwnd) ? TRUE : FALSE;
}

namespace {

// First pass of destruction, parent before children, with every record still allocated. The flag
// is set before WM_DESTROY so that a handler calling DestroyWindow on the same window gets FALSE
// instead of a second teardown.
void sendDestroy(HWND hwnd)
{
    hwnd->destroying = true;
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : platform::ChildWindows(hwnd)) {
        if (IsWindow(child))
            sendDestroy(child);
    }
}

// Second pass, children before parent, so that a child can still read its parent's record while it
// is removed.
void freeWindow(HWND hwnd)
{
    for (HWND child : platform::ChildWindows(hwnd)) {
        if (IsWindow(child))
            freeWindow(child);
    }
    // Must run while the handle is still registered, because KillTimer refuses a dead one and the
    // loop would not end. Each turn takes begin() afresh, as the entry is erased.
    while (!hwnd->timers.empty())
        KillTimer(hwnd, hwnd->timers.begin()->first);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    // The C++ object may outlive the window, so its handle is cleared before the record is
    // deleted.
    if (hwnd->cwnd)
        hwnd->cwnd->m_hWnd = nullptr;

    liveWindows().erase(hwnd);
    childLists().erase(hwnd);
    if (hwnd->parent) {
        auto& siblings = childLists()[hwnd->parent];
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    widgetIndex().erase(hwnd->widget);
    // deleteLater waits for the event loop, so the widget can outlive the record and is detached
    // from it first.
    if (auto* layer = dynamic_cast<platform::LayerWidget*>(hwnd->widget))
        layer->detach();
    // If the parent is being destroyed too, the widget is left to be deleted with the parent's
    // widget: for a dialog with three buttons only the dialog's widget is queued. Deletion is
    // deferred because this may run inside one of the widget's own event handlers.
    if (hwnd->ownWidget && hwnd->widget && !(hwnd->parent && hwnd->parent->destroying)) {
        hwnd->widget->hide();
        hwnd->widget->deleteLater();
    }
    delete hwnd;
}

} // namespace

BOOL DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd) || hwnd->destroying)
        return FALSE;
    if (hwnd->widget && !(hwnd->style & WS_CHILD))
        hwnd->widget->hide();
    sendDestroy(hwnd);
    // A WM_DESTROY handler may have destroyed the parent and this window with it; without the test
    // the record would be freed twice.
    if (IsWindow(hwnd))
        freeWindow(hwnd);
    return TRUE;
}

// Returns whether the window was visible before, not whether the call worked. WS_VISIBLE is kept
// in step here, while Qt's own answer also depends on the parents being shown.
BOOL ShowWindow(HWND hwnd, int command)
{
    if (!IsWindow(hwnd) || !hwnd->widget)
        return FALSE;
    const BOOL wasVisible = hwnd->widget->isVisible();
    if (command == SW_HIDE) {
        hwnd->style &= ~WS_VISIBLE;
        hwnd->widget->hide();
    } else {
        hwnd->style |= WS_VISIBLE;
        hwnd->widget->show();
        if (!(hwnd->style & WS_CHILD)) {
            hwnd->widget->raise();
            hwnd->widget->activateWindow();
        }
    }
    return wasVisible;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (!IsWindow(hwnd))
        return FALSE;
    const BOOL wasDisabled = (hwnd->style & WS_DISABLED) != 0;
    if (enable)
        hwnd->style &= ~WS_DISABLED;
    else
        hwnd->style |= WS_DISABLED;
    // A child is disabled in Qt too; a top-level window keeps painting and ticking, and the message
    // pump drops its input, since disabling a Qt window would also disable the windows it owns.
    if ((hwnd->style & WS_CHILD) && hwnd->widget)
        hwnd->widget->setEnabled(enable != FALSE);
    // Equal values mean a change: a disabled window (1) being enabled (1) gets WM_ENABLE, while
    // enabling an enabled one compares 0 with 1 and sends nothing.
    if (wasDisabled == (enable != FALSE))
        SendMessageW(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    return IsWindow(hwnd) && !(hwnd->style & WS_DISABLED);
}

// Asks Qt and not the style bit, so a child with WS_VISIBLE inside a hidden parent is not visible.
BOOL IsWindowVisible(HWND hwnd)
{
    return IsWindow(hwnd) && hwnd->widget && hwnd->widget->isVisible();
}

BOOL IsIconic(HWND hwnd)
{
    return IsWindow(hwnd) && hwnd->widget && hwnd->widget->isMinimized();
}

HWND GetParent(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    return (hwnd->style & WS_CHILD) ? hwnd->parent : hwnd->owner;
}

// Searches direct children only, in order of creation, so the first of several with the same id is
// returned.
HWND GetDlgItem(HWND dialog, int id)
{
    for (HWND child : platform::ChildWindows(dialog)) {
        if (child->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->id : 0;
}

// The old focus is read before it moves. A null or dead handle leaves the focus where it is.
HWND SetFocus(HWND hwnd)
{
    HWND previous = GetFocus();
    if (IsWindow(hwnd) && hwnd->widget)
        hwnd->widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetFocus()
{
    return platform::WindowAtOrAbove(QApplication::focusWidget());
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// Copies at most maxCount - 1 characters and always ends the string: "Hello" with maxCount 4 gives
// "Hel" and returns 3. The buffer is emptied before the handle is tested, so a dead window yields
// an empty string.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    buffer[0] = 0;
    if (!IsWindow(hwnd))
        return 0;
    const int count = std::min<int>(static_cast<int>(hwnd->text.size()), maxCount - 1);
    std::copy_n(hwnd->text.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}

int GetWindowTextLengthW(HWND hwnd)
{
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    if (!IsWindow(hwnd))
        return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(hwnd->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(hwnd->exStyle);
    case GWL_ID:
        return hwnd->id;
    default:
        return 0;
    }
}

// Changes the stored value and leaves the widget alone; showing or disabling a window goes through
// ShowWindow and EnableWindow.
LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    if (!IsWindow(hwnd))
        return 0;
    const LONG old = GetWindowLongW(hwnd, index);
    switch (index) {
    case GWL_STYLE:
        hwnd->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        hwnd->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        hwnd->id = value;
        break;
    default:
        return 0;
    }
    return old;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect || !hwnd->widget)
        return FALSE;
    *rect = { 0, 0, hwnd->widget->width(), hwnd->widget->height() };
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect || !hwnd->widget)
        return FALSE;
    // Child windows have no frame of their own; a top-level window's frame belongs to the window manager.
    const QRect frame = (hwnd->style & WS_CHILD) ? hwnd->widget->rect() : hwnd->widget->frameGeometry();
    // Right and bottom are computed from the size because QRect::right() is one less than left
    // plus width. A child of 80 by 25 at (300, 200) gives 300, 200, 380, 225.
    const QPoint origin = (hwnd->style & WS_CHILD) ? hwnd->widget->mapToGlobal(QPoint(0, 0)) : frame.topLeft();
    *rect = { origin.x(), origin.y(), origin.x() + frame.width(), origin.y() + frame.height() };
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point || !hwnd->widget)
        return FALSE;
    const QPoint local = hwnd->widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = { local.x(), local.y() };
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point || !hwnd->widget)
        return FALSE;
    const QPoint global = hwnd->widget->mapToGlobal(QPoint(point->x, point->y));
    *point = { global.x(), global.y() };
    return TRUE;
}

// The insert-after handle is ignored. Position is relative to the parent for a child and to the
// screen for a top-level window, and negative sizes count as 0.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsWindow(hwnd) || !hwnd->widget)
        return FALSE;
    QWidget* widget = hwnd->widget;
    const QPoint pos = (flags & SWP_NOMOVE) ? widget->pos() : QPoint(x, y);
    const QSize size = (flags & SWP_NOSIZE) ? widget->size() : QSize(std::max(cx, 0), std::max(cy, 0));
    // A fixed size also keeps the user from resizing the window by its frame.
    if (!(hwnd->style & WS_CHILD) && !(flags & SWP_NOSIZE))
        widget->setFixedSize(size);
    if (hwnd->style & WS_CHILD)
        widget->setGeometry(QRect(pos, size));
    else
        widget->move(pos);
    return TRUE;
}

// A RECT excludes its right and bottom edges while a QRect built from two corners includes them,
// hence the - 1: 10, 10, 30, 20 covers columns 10 to 29 and rows 10 to 19.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    if (!IsWindow(hwnd) || !hwnd->widget)
        return FALSE;
    // Every repaint of a layer window starts with WM_ERASEBKGND, so invalidating always erases.
    if (rect)
        hwnd->widget->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        hwnd->widget->update();
    return TRUE;
}

// Left and top are inside, right and bottom are not, so an empty rectangle contains no point.
BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    const QPoint pos = platform::KnownPointerPosition();
    *point = { pos.x(), pos.y() };
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

// Reads the palette at each call, so a change of theme shows at the next paint. An unlisted index
// gives the window text colour.
COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    QColor color;
    switch (index) {
    case COLOR_BTNFACE:
        color = palette.color(QPalette::Window);
        break;
    case COLOR_WINDOW:
        color = palette.color(QPalette::Base);
        break;
    case COLOR_GRAYTEXT:
        color = palette.color(QPalette::Disabled, QPalette::WindowText);
        break;
    case COLOR_BTNTEXT:
        color = palette.color(QPalette::ButtonText);
        break;
    case COLOR_WINDOWTEXT:
    default:
        color = palette.color(QPalette::WindowText);
        break;
    }
    return RGB(color.red(), color.green(), color.blue());
}

namespace {

std::function<void(UINT)>& beepHandler()
{
    static std::function<void(UINT)> handler;
    return handler;
}

} // namespace

BOOL MessageBeep(UINT type)
{
    if (beepHandler())
        beepHandler()(type);
    else
        QApplication::beep();
    return TRUE;
}

namespace platform {

// An empty function brings back QApplication::beep, since MessageBeep tests for one before calling
// it.
void SetMessageBeepHandler(std::function<void(UINT)> handler)
{
    beepHandler() = std::move(handler);
}

} // namespace platform
