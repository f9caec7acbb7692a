#include "platform/LayerWidget.h"

#include "platform/Accessible.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

namespace platform {

LayerWidget::LayerWidget(HWND hwnd, QWidget* parent)
    : QWidget(parent)
    , m_hwnd(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    WindowAccessible::installFactory();
}

LayerWidget::~LayerWidget() = default;

void LayerWidget::configureTopLevel()
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_hwnd->style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_hwnd->style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    // An owned window without WS_EX_APPWINDOW is a dialog of its owner, with no taskbar entry.
    if (m_hwnd->owner && !(m_hwnd->exStyle & WS_EX_APPWINDOW))
        flags = (flags & ~Qt::Window) | Qt::Dialog;
    setWindowFlags(flags);
    setWindowTitle(QString::fromStdWString(m_hwnd->text));
    if (!(m_hwnd->style & WS_THICKFRAME))
        setFixedSize(size());
    // A captioned window gets its native window now, so that its frame is known before it is placed.
    // A captionless popup gets one only when it is shown: one that never shows, such as a tooltip
    // control whose tips Qt draws, stays out of the desktop's window lists and accessibility tree.
    if ((m_hwnd->style & WS_CAPTION) == WS_CAPTION) {
        winId();
        setTransientParentFromOwner();
    }
}

void LayerWidget::setTransientParentFromOwner()
{
    if (!m_hwnd || (m_hwnd->style & WS_CHILD) || !m_hwnd->owner || !m_hwnd->owner->widget || !windowHandle())
        return;
    if (QWindow* owner = m_hwnd->owner->widget->windowHandle())
        windowHandle()->setTransientParent(owner);
}

bool LayerWidget::deliverMouse(QEvent* e)
{
    auto* mouse = static_cast<QSinglePointEvent*>(e);
    // Qt offers a child's unhandled click to its parents; a window's message goes to that window only.
    if (childAt(mouse->position().toPoint()) && QWidget::mouseGrabber() != this)
        return true;
    MSG msg;
    if (!MessageFromInput(m_hwnd, e, &msg))
        return false;
    HWND self = m_hwnd;
    SendMessageW(self, WM_SETCURSOR, reinterpret_cast<WPARAM>(self), MAKELPARAM(HTCLIENT, static_cast<int>(msg.message)));
    if (IsWindow(self))
        SendMessageW(self, msg.message, msg.wParam, msg.lParam);
    return true;
}

bool LayerWidget::deliverKey(QEvent* e)
{
    MSG msg;
    if (!MessageFromInput(m_hwnd, e, &msg))
        return false;
    SendMessageW(m_hwnd, msg.message, msg.wParam, msg.lParam);
    return false;   // unhandled keys go on to Qt's own processing
}

bool LayerWidget::event(QEvent* e)
{
    if (!m_hwnd)
        return QWidget::event(e);
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        e->accept();
        return deliverMouse(e);
    case QEvent::Enter:
        deliverMouse(e);
        return QWidget::event(e);
    case QEvent::Leave:
        if (isWindow())
            PointerLeftWindow(this);
        return QWidget::event(e);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        deliverKey(e);
        return QWidget::event(e);
    case QEvent::ContextMenu: {
        // Qt makes this request from a right click that the message pump has already dropped for
        // a disabled window; it is input too, and a disabled window takes none.
        HWND top = m_hwnd;
        while ((top->style & WS_CHILD) && top->parent)
            top = top->parent;
        if (!IsWindowEnabled(top))
            return true;
        auto* menu = static_cast<QContextMenuEvent*>(e);
        const QPoint global = menu->reason() == QContextMenuEvent::Mouse ? menu->globalPos() : QPoint(-1, -1);
        // A child's unhandled request arrives here from Qt's propagation: the child is the source.
        const QWidget* under = childAt(menu->pos());
        HWND source = under ? WindowAtOrAbove(under) : m_hwnd;
        SendMessageW(m_hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(source ? source : m_hwnd),
                     MAKELPARAM(global.x(), global.y()));
        return true;
    }
    case QEvent::Close:
        // The close button and Alt+F4 ask the window to close; the window's procedure decides.
        e->ignore();
        if (IsWindowEnabled(m_hwnd))
            SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
        return true;
    case QEvent::Show:
        setTransientParentFromOwner();
        return QWidget::event(e);
    case QEvent::FocusIn:
        SendMessageW(m_hwnd, WM_SETFOCUS, 0, 0);
        return QWidget::event(e);
    case QEvent::FocusOut:
        SendMessageW(m_hwnd, WM_KILLFOCUS, 0, 0);
        return QWidget::event(e);
    default:
        return QWidget::event(e);
    }
}

void LayerWidget::paintEvent(QPaintEvent* e)
{
    if (!m_hwnd)
        return;
    QPainter painter(this);
    painter.setClipRegion(e->region());
    HDC__ dc;
    dc.painter = &painter;
    dc.device = this;
    dc.hwnd = m_hwnd;
    dc.font = m_hwnd->font;
    dc.textColor = 0;
    HWND self = m_hwnd;
    self->paintDC = &dc;
    SendMessageW(self, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    if (IsWindow(self))
        SendMessageW(self, WM_PAINT, 0, 0);
    if (IsWindow(self))
        self->paintDC = nullptr;
}

} // namespace platform
