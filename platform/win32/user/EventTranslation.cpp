#include "platform/win32/user/EventTranslation.h"

#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/LayerWidget.h"
#include "platform/win32/user/MessageQueue.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

// The one place where a Qt event becomes a message. Input, context-menu requests, closing and focus
// of the layer's windows reach it through the message pump, an application-wide event
// filter; the queue's posted messages and timers through the queue itself. Each event that is
// retrieved as a message is built into one MSG here, whose position becomes the message position,
// and the one rule about disabled windows is kept here.

namespace {

// The pointer as the layer last saw it in its own windows' events, and the widget it was over. The
// desktop is never asked where the pointer is: Wayland does not tell a program.
QPoint g_pointer;
QPointer<QWidget> g_pointerWidget;
// The modifiers held at the last input message retrieved, as GetKeyState reports them.
Qt::KeyboardModifiers g_modifiers;

HWND topLevelOf(HWND hwnd)
{
    while (hwnd && (hwnd->style & WS_CHILD) && hwnd->parent)
        hwnd = hwnd->parent;
    return hwnd;
}

// A disabled top-level window takes no input, and neither do its children: no pointer or keys, no
// context-menu request, no request to close. (A disabled Qt window would also disable the windows it
// owns, so the layer keeps top-level windows enabled in Qt and decides here.)
bool takesInput(HWND hwnd)
{
    const HWND top = topLevelOf(hwnd);
    return !(top && (top->style & WS_DISABLED));
}

constexpr LPARAM kKeyWasDown = LPARAM(1) << 30;

UINT virtualKeyFromQt(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_F4:
        return VK_F4;
    case Qt::Key_F10:
        return VK_F10;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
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
    // F10 is a system key with or without Alt, as on Windows, where it goes to the menu bar.
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(e);
        return (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(e);
        return (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_F10 ? WM_SYSKEYUP : WM_KEYUP;
    }
    default:
        return WM_NULL;
    }
}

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

bool isKey(const QEvent* e)
{
    return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
}

// Builds the message retrieved for an event, and records its position as the message position.
MSG retrieve(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const QPoint& global)
{
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.pt = { global.x(), global.y() };
    platform::RecordMessagePos(global);
    return msg;
}

// The message for an input event to `hwnd`: keys with the virtual-key code, the pointer in the
// window's client coordinates.
MSG inputMessage(HWND hwnd, const QEvent* e, UINT message)
{
    // The second press of a double-click is WM_LBUTTONDBLCLK only for a window whose class takes
    // double-clicks; any other window gets a second WM_LBUTTONDOWN, as on Windows.
    if (message == WM_LBUTTONDBLCLK && !(hwnd->classStyle & CS_DBLCLKS))
        message = WM_LBUTTONDOWN;
    g_modifiers = static_cast<const QInputEvent*>(e)->modifiers();
    if (isKey(e)) {
        const auto* key = static_cast<const QKeyEvent*>(e);
        // The layer marks Shift+Tab so that the dialog manager walks backwards. A press that a held
        // key repeats says that the key was already down (bit 30), as on Windows.
        LPARAM lParam = key->key() == Qt::Key_Backtab ? 1 : 0;
        if (key->isAutoRepeat())
            lParam |= kKeyWasDown;
        return retrieve(hwnd, message, virtualKeyFromQt(key->key()), lParam, g_pointer);
    }
    const auto* mouse = static_cast<const QSinglePointEvent*>(e);
    const QPoint global = mouse->globalPosition().toPoint();
    g_pointer = global;
    g_pointerWidget = hwnd->widget;
    POINT client { global.x(), global.y() };
    ScreenToClient(hwnd, &client);
    return retrieve(hwnd, message, mouseKeyFlags(mouse), MAKELPARAM(client.x, client.y), global);
}

// The window record of one of the layer's own widgets, while the record lives.
HWND layerWindow(QWidget* widget)
{
    const auto* layer = dynamic_cast<const platform::LayerWidget*>(widget);
    return layer ? layer->hwnd() : nullptr;
}

// Qt offers an unhandled input event to each parent in turn; the widget that first receives it is
// the one whose window the message is for.
bool isFirstDelivery(QWidget* widget, const QEvent* e)
{
    if (isKey(e)) {
        // Keys go to the application's focus item, or to the window without one. While the
        // application still counts another window as active (a dialog that has just opened takes
        // its keys first), they go to this window's own focus item.
        QWidget* window = widget->window();
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() != window)
            focus = window->focusWidget();
        return widget == (focus ? focus : window);
    }
    const auto* mouse = static_cast<const QSinglePointEvent*>(e);
    return widget->childAt(mouse->position().toPoint()) == nullptr || QWidget::mouseGrabber() == widget;
}

// Dispatches an input message to one of the layer's windows. The pointer first asks the window for
// its cursor. True when Qt's own processing of the event ends here (pointer input); keys go on to
// it, for the focus chain.
bool dispatchInput(HWND hwnd, const MSG& msg, QEvent* e)
{
    if (isKey(e)) {
        SendMessageW(hwnd, msg.message, msg.wParam, msg.lParam);
        return false;
    }
    // The pointer's entering goes on to Qt's own processing too.
    const bool entering = e->type() == QEvent::Enter;
    if (!entering)
        e->accept();
    SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, static_cast<int>(msg.message)));
    if (IsWindow(hwnd))
        SendMessageW(hwnd, msg.message, msg.wParam, msg.lParam);
    return !entering;
}

// Pointer and key input, as a message loop retrieves, pre-translates and dispatches it.
bool translateInput(QWidget* widget, QEvent* e, UINT message)
{
    // A held key sends repeated presses only, as on Windows: the releases that the window system
    // puts between them are no messages.
    if (e->type() == QEvent::KeyRelease && static_cast<const QKeyEvent*>(e)->isAutoRepeat())
        return false;
    const HWND own = layerWindow(widget);
    if (!isFirstDelivery(widget, e)) {
        if (!own)
            return false;
        // A window's pointer message goes to that window only, not to its parents as well.
        if (e->type() == QEvent::Enter)
            return false;
        if (!isKey(e)) {
            e->accept();
            return true;
        }
        // A key that a child's own widget left goes on to the windows above it.
        return dispatchInput(own, inputMessage(own, e, message), e);
    }
    const HWND hwnd = own ? own : platform::WindowAtOrAbove(widget);
    if (!hwnd)
        return false;
    // A window of Qt's own (a message box, a menu) keeps its input, also when its parent widget
    // belongs to a window of the layer.
    if (hwnd->widget && hwnd->widget->window() != widget->window())
        return false;
    if (!takesInput(hwnd))
        return true;
    MSG msg = inputMessage(hwnd, e, message);
    if (platform::PreTranslate(&msg))
        return true;
    // A control's own widget handles its input itself.
    return own ? dispatchInput(own, msg, e) : false;
}

bool translateContextMenu(HWND hwnd, QWidget* widget, QEvent* e)
{
    // Qt makes this request from a right click too; it is input, and a disabled window takes none.
    if (!takesInput(hwnd))
        return true;
    auto* menu = static_cast<QContextMenuEvent*>(e);
    const QPoint global = menu->reason() == QContextMenuEvent::Mouse ? menu->globalPos() : QPoint(-1, -1);
    // A child's unhandled request arrives here from Qt's propagation: the child is the source.
    const QWidget* under = widget->childAt(menu->pos());
    HWND source = under ? platform::WindowAtOrAbove(under) : hwnd;
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(source ? source : hwnd), MAKELPARAM(global.x(), global.y()));
    return true;
}


bool translateWidgetEvent(QWidget* widget, QEvent* e)
{
    const UINT input = messageForInput(e);
    if (input != WM_NULL)
        return translateInput(widget, e, input);
    switch (e->type()) {
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Leave:
        break;
    default:
        return false;
    }
    const HWND own = layerWindow(widget);
    if (!own)
        return false;
    switch (e->type()) {
    case QEvent::ContextMenu:
        return translateContextMenu(own, widget, e);
    case QEvent::Close:
        // The close button and Alt+F4 ask the window to close; the window's procedure decides.
        e->ignore();
        if (takesInput(own))
            SendMessageW(own, WM_CLOSE, 0, 0);
        return true;
    case QEvent::FocusIn:
        SendMessageW(own, WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        SendMessageW(own, WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::Leave:
        if (widget->isWindow())
            platform::PointerLeftWindow(widget);
        return false;
    default:
        return false;
    }
}

// The queue's events: a posted message is pre-translated and dispatched; a timer sends WM_TIMER.
bool translateQueued(QEvent* e)
{
    if (e->type() == platform::PostedMessageEvent::kType) {
        const MSG& posted = static_cast<const platform::PostedMessageEvent*>(e)->msg;
        if (!IsWindow(posted.hwnd))
            return true;
        MSG msg = retrieve(posted.hwnd, posted.message, posted.wParam, posted.lParam, g_pointer);
        if (!platform::PreTranslate(&msg))
            SendMessageW(posted.hwnd, posted.message, posted.wParam, posted.lParam);
        return true;
    }
    if (e->type() == QEvent::Timer) {
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        if (!platform::FindQueueTimer(static_cast<QTimerEvent*>(e)->timerId(), &hwnd, &id) || !IsWindow(hwnd))
            return true;
        const MSG msg = retrieve(hwnd, WM_TIMER, id, 0, g_pointer);
        SendMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        return true;
    }
    return false;
}

// The message pump: every event on its way to a widget passes the translation first.
class MessagePump final : public QObject {
public:
    explicit MessagePump(QObject* parent) : QObject(parent) { }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return watched->isWidgetType() && platform::TranslateEvent(watched, e);
    }
};

} // namespace

namespace platform {

bool TranslateEvent(QObject* receiver, QEvent* e)
{
    if (receiver->isWidgetType())
        return translateWidgetEvent(static_cast<QWidget*>(receiver), e);
    return translateQueued(e);
}

void TranslatePaint(HWND hwnd, QWidget* widget, const QPaintEvent* e)
{
    QPainter painter(widget);
    painter.setClipRegion(e->region());
    HDC__ dc;
    dc.painter = &painter;
    dc.device = widget;
    dc.hwnd = hwnd;
    dc.font = hwnd->font;
    dc.textColor = 0;
    // The record holds the context only while the paint lasts: it is reset below, or goes with the
    // window if a message destroys it.
    // cppcheck-suppress autoVariables
    hwnd->paintDC = &dc;
    SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    if (IsWindow(hwnd))
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    if (IsWindow(hwnd))
        hwnd->paintDC = nullptr;
}

} // namespace platform

SHORT GetKeyState(int virtualKey)
{
    Qt::KeyboardModifiers held;
    switch (virtualKey) {
    case VK_SHIFT:
        held = g_modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        held = g_modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        held = g_modifiers & Qt::AltModifier;
        break;
    default:
        break;
    }
    return held ? static_cast<SHORT>(0x8000) : 0;
}

namespace platform {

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
    if (g_pointerWidget && g_pointerWidget->window() == window)
        g_pointerWidget = nullptr;
}

void InstallMessagePump()
{
    // One pump per application, owned by it.
    static QPointer<MessagePump> pump;
    if (!qApp || pump)
        return;
    pump = new MessagePump(qApp);
    qApp->installEventFilter(pump);
}

} // namespace platform
