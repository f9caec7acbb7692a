#include "gaugectl/core/GaugeWidget.h"

#include "gaugectl/core/DefaultState.h"
#include "gaugectl/core/GaugeAccessible.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/core/PaintHelpers.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace gaugectl {

const std::shared_ptr<const GaugeRenderer>& GaugeWidgetPrivate::plainDial()
{
    static const auto dial = std::make_shared<const GaugeRenderer>(defaultGaugeState());
    return dial;
}

GaugeWidget::GaugeWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<GaugeWidgetPrivate>(*this))
{
    GaugeAccessible::installFactory();
    d->cache.setPalette(palette());
    d->cache.setRenderer(GaugeWidgetPrivate::plainDial());
}

GaugeWidget::~GaugeWidget() = default;

QSize GaugeWidget::sizeHint() const
{
    if (const auto* root = d->drawn().state().findByKind(gaugectl::format::kKindRoot)) {
        if (const auto* p = std::get_if<gaugectl::format::RootPayload>(&root->payload))
            return QSize(static_cast<int>(std::lround(p->width)), static_cast<int>(std::lround(p->height)));
    }
    return QWidget::sizeHint();
}

QRect GaugeWidgetPrivate::needleRect(size_t index, double value) const
{
    return cache.needleBounds(q.size(), index, value).toAlignedRect();
}

void GaugeWidget::prepareCache()
{
    d->cache.prepare(size(), devicePixelRatioF());
}

void GaugeWidget::paintGauge(QPainter& painter, const QRect& exposed)
{
    const QRect area = exposed.intersected(rect());
    if (area.isEmpty())
        return;
    const double dpr = paint::devicePixelRatio(painter);
    GaugeImageCache& cache = d->cache;
    cache.ensure(size(), dpr);
    const GaugeImageCache::Images& images = cache.images();
    // A gauge whose face covers it throughout paints every pixel: its parent need not paint
    // beneath it first. One that stops covering itself (a new look or size) was painted this once
    // without its parent beneath, and is painted again with it.
    if (const bool opaque = cache.isOpaque(); testAttribute(Qt::WA_OpaquePaintEvent) != opaque) {
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        if (!opaque)
            update();
    }

    const QRect source = paint::deviceCover(QRectF(area), dpr).intersected(images.staticLayers.rect());
    painter.drawImage(QRectF(QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), images.staticLayers, QRectF(source));
    if (cache.renderer()->readoutNeedle())
        d->paintReadout(painter, area, dpr);

    // Each needle where it stands, in the look's order; the plain dial's at the value set.
    const GaugeImageCache::NeedlePlacement& placement = cache.needlePlacement(size());
    for (size_t i = 0; i < images.needles.size(); ++i) {
        const double value = d->model.isLoaded() ? d->model.animator().displayed(i) : d->model.value();
        const QRectF needle = cache.needleBounds(size(), i, value);
        if (!needle.intersects(area))
            continue;
        painter.save();
        if (!QRectF(area).contains(needle))
            painter.setClipRect(area, Qt::IntersectClip);
        // A needle in motion stands at a new angle each frame: it is turned straight onto the
        // face, where keeping its turn would cost more and push out the angles it comes back to.
        if (d->model.isLoaded() && d->model.animator().isMoving(i)) {
            cache.paintTurnedNeedle(painter, i, placement.angle(value));
        } else {
            const GaugeImageCache::TurnedNeedle turned = cache.turnedNeedle(i, placement.angle(value));
            if (!turned.image.isNull())
                painter.drawImage(turned.origin, turned.image);
        }
        painter.restore();
    }

    // Only the part of the cap inside the exposed area, so that its soft edge is never laid twice.
    const QRect capPixels = QRect(paint::deviceCover(QRectF(images.capOrigin, QSizeF(images.cap.size()) / dpr), dpr));
    const QRect capPart = capPixels.intersected(paint::deviceCover(QRectF(area), dpr));
    if (!capPart.isEmpty()) {
        painter.drawImage(QRectF(QPointF(capPart.topLeft()) / dpr, QSizeF(capPart.size()) / dpr), images.cap,
                          QRectF(capPart.translated(-capPixels.topLeft())));
    }

    if (d->showsFocus()) {
        d->ensureFocusRing(size(), dpr);
        painter.drawImage(QRectF(QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), d->focusRing, QRectF(source));
    }
}

void GaugeWidgetPrivate::paintReadout(QPainter& painter, const QRect& area, double dpr)
{
    const std::shared_ptr<const GaugeRenderer>& shown = cache.renderer();
    const QImage& image = readout.image(shown, q.size(), dpr, model.animator().displayed(*shown->readoutNeedle()));
    const QRectF box(readout.origin(), image.deviceIndependentSize());
    if (image.isNull() || !box.intersects(area))
        return;
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.drawImage(box.topLeft(), image);
    painter.restore();
}

void GaugeWidgetPrivate::ensureFocusRing(const QSize& size, double dpr)
{
    const GaugeRenderer& renderer = drawn();
    const QRgb colour = renderer.focusColour().rgba();
    if (!focusRing.isNull() && size == focusRingSize && dpr == focusRing.devicePixelRatio() && colour == focusRingColour)
        return;
    const QSizeF logical(size);
    focusRing = QImage(paint::deviceCover(QRectF(QPointF(0, 0), logical), dpr).size(), QImage::Format_ARGB32_Premultiplied);
    focusRing.setDevicePixelRatio(dpr);
    focusRing.fill(Qt::transparent);
    QPainter painter(&focusRing);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring's outer edge lies on the gauge's, so it stays within the widget where the dial fills it.
    painter.strokePath(renderer.outline(logical, look::kFocusRingWidth / 2),
                       QPen(QColor::fromRgba(colour), look::kFocusRingWidth));
    focusRingSize = size;
    focusRingColour = colour;
}

void GaugeWidget::paintEvent(QPaintEvent* event)
{
    // A deferred look whose pause has passed, or that could not be read before, is tried again.
    if (d->wantedLook && !d->lookPause->isActive())
        d->commitLook();
    QPainter painter(this);
    paintGauge(painter, event->rect());
}

bool GaugeWidgetPrivate::showsFocus() const
{
    return keyboardFocus && q.hasFocus();
}

void GaugeWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // As Qt's own widgets do, the ring shows where the focus came from the keyboard, and stays
    // when the window or a popup hands the focus back.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        d->keyboardFocus = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        break;
    default:
        d->keyboardFocus = false;
        break;
    }
    update();   // the ring runs round the whole gauge
}

void GaugeWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Only the gauge with the focus keeps a ring image.
    d->focusRing = QImage();
    update();
}

void GaugeWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours of the look that follow the palette; the images of the palette before are dropped.
    if (event->type() == QEvent::PaletteChange && d->cache.setPalette(palette()))
        update();
}

} // namespace gaugectl
