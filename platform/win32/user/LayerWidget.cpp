#include "platform/win32/user/LayerWidget.h"

#include "platform/win32/user/Accessible.h"
#include "platform/win32/user/EventTranslation.h"
#include "platform/win32/user/Window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// Buttons (or the icon) that a client-side title bar keeps beside its title, per side, in bar heights.
constexpr int kTitleBarChromePerSide = 3;

} // namespace

int TitleBarWidthFor(const QString& title, const QFont& font, int barHeight)
{
    // Qt's own decoration draws the title in the application font, or at 14 pixels: room for the wider.
    QFont fourteen = font;
    fourteen.setPixelSize(14);
    const int text = std::max(QFontMetrics(font).horizontalAdvance(title), QFontMetrics(fourteen).horizontalAdvance(title));
    return text + 2 * kTitleBarChromePerSide * barHeight;
}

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
    // The title bar's height is known once the window is on screen.
    if (!m_titleBarFitted && isWindow() && m_hwnd && (m_hwnd->style & WS_CAPTION) == WS_CAPTION) {
        m_titleBarFitted = true;
        QMetaObject::invokeMethod(this, &LayerWidget::fitTitleBar, Qt::QueuedConnection);
    }
}

void LayerWidget::fitTitleBar()
{
    // Where Qt draws the title bar itself, it clips a title wider than the window on both sides. The
    // window grows to fit it, keeping its template layout in the middle; a frame the compositor
    // draws (or X11's window manager) is its own business, and its margins are not ours to measure.
    QWindow* window = windowHandle();
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const int bar = window->frameMargins().top();
    if (bar <= 0)
        return;
    const int extra = TitleBarWidthFor(windowTitle(), QGuiApplication::font(), bar) - width();
    if (extra <= 0)
        return;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(extra / 2, 0));
    if (m_hwnd && (m_hwnd->style & WS_THICKFRAME))
        resize(width() + extra, height());
    else
        setFixedSize(width() + extra, height());
}

void LayerWidget::paintEvent(QPaintEvent* e)
{
    if (m_hwnd)
        TranslatePaint(m_hwnd, this, e);
}

} // namespace platform
