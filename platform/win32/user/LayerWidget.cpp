#include "platform/win32/user/LayerWidget.h"

#include "platform/win32/user/Accessible.h"
#include "platform/win32/user/EventTranslation.h"
#include "platform/win32/user/Window.h"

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

void LayerWidget::showEvent(QShowEvent* e)
{
    setTransientParentFromOwner();
    QWidget::showEvent(e);
}

void LayerWidget::paintEvent(QPaintEvent* e)
{
    if (m_hwnd)
        TranslatePaint(m_hwnd, this, e);
}

} // namespace platform
