#include "platform/win32/user/MessagePump.h"

#include "platform/win32/user/LayerWidget.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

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

WPARAM mouseKeyFlags(const QMouseEvent* e)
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

bool MessageFromInput(HWND hwnd, const QEvent* e, MSG* out)
{
    const UINT message = messageForInput(e);
    if (message == WM_NULL)
        return false;
    out->hwnd = hwnd;
    out->message = message;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(e);
        out->wParam = virtualKeyFromQt(key->key());
        out->lParam = 0;
        if (key->key() == Qt::Key_Backtab)
            out->lParam = 1;   // the layer marks Shift+Tab so that the dialog manager walks backwards
        const QPoint global = QCursor::pos();
        out->pt = { global.x(), global.y() };
    } else {
        const auto* mouse = static_cast<const QMouseEvent*>(e);
        const QPoint global = mouse->globalPosition().toPoint();
        POINT client { global.x(), global.y() };
        ScreenToClient(hwnd, &client);
        out->wParam = mouseKeyFlags(mouse);
        out->lParam = MAKELPARAM(client.x, client.y);
        out->pt = { global.x(), global.y() };
    }
    RecordMessagePos(QPoint(out->pt.x, out->pt.y));
    return true;
}

// The message pump: every input event that reaches a window of the layer is first offered to the
// pre-translation walk, as a Windows message loop does before it dispatches a message. Input for a
// disabled top-level window is dropped here.
class MessagePump final : public QObject {
public:
    explicit MessagePump(QObject* parent) : QObject(parent) { }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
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
        if (top && (top->style & WS_DISABLED))
            return true;
        MSG msg;
        if (!MessageFromInput(hwnd, e, &msg))
            return false;
        return PreTranslate(&msg) != FALSE;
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
            return widget == (focus ? focus : window);
        }
        const auto* mouse = static_cast<QMouseEvent*>(e);
        return widget->childAt(mouse->position().toPoint()) == nullptr || QWidget::mouseGrabber() == widget;
    }
};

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
