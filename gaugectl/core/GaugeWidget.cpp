#include "gaugectl/core/GaugeWidget.h"

#include "gaugectl/core/GaugeAccessible.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/core/PaintHelpers.h"
#include "gaugectl/format/GaugeStream.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gaugectl {

GaugeWidget::GaugeWidget(QWidget* parent)
    : QWidget(parent)
{
    GaugeAccessible::installFactory();
}

GaugeWidget::~GaugeWidget() = default;

bool GaugeWidget::load(std::span<const uint8_t> stream, std::string* error)
{
    auto result = gaugectl::format::readGaugeState(stream);
    if (!result) {
        if (error)
            *error = result.error().message;
        return false;
    }
    load(std::move(result).value());
    return true;
}

bool GaugeWidget::loadFile(const QString& path, std::string* error)
{
    const auto stream = readLookFile(path);
    if (!stream) {
        if (error)
            *error = stream.error().message();
        return false;
    }
    return load(stream.value(), error);
}

void GaugeWidget::load(gaugectl::format::GaugeState state)
{
    m_cache.setRenderer(std::make_shared<const GaugeRenderer>(std::move(state)));
    m_focusRing = QImage();
    updateGeometry();
    update();
}

bool GaugeWidget::setNeedleValue(std::string_view instanceName, double value)
{
    // The needles were resolved with their instance names when the state was loaded.
    const GaugeRenderer* renderer = m_cache.renderer().get();
    if (!renderer || !renderer->needleIndex(instanceName))
        return false;
    if (value == m_value)
        return true;
    const QRect before = needleRect(m_value);
    m_value = value;
    update(before.united(needleRect(m_value)));
    // No accessibility event: a meter's value is read on demand (its value text and description),
    // as a screen reader announcing every move of a live needle would say nothing else.
    return true;
}

QSize GaugeWidget::sizeHint() const
{
    if (const GaugeRenderer* renderer = m_cache.renderer().get()) {
        if (const auto* root = renderer->state().findByKind(gaugectl::format::kKindRoot)) {
            if (const auto* p = std::get_if<gaugectl::format::RootPayload>(&root->payload))
                return QSize(static_cast<int>(std::lround(p->width)), static_cast<int>(std::lround(p->height)));
        }
    }
    return QWidget::sizeHint();
}

QRectF GaugeWidget::needleBounds(double value) const
{
    return m_cache.needleBounds(size(), value);
}

QRect GaugeWidget::needleRect(double value) const
{
    return needleBounds(value).toAlignedRect();
}

void GaugeWidget::prepareCache()
{
    m_cache.prepare(size(), devicePixelRatioF());
}

void GaugeWidget::paintGauge(QPainter& painter, const QRect& exposed)
{
    if (!m_cache.renderer())
        return;
    const QRect area = exposed.intersected(rect());
    if (area.isEmpty())
        return;
    const double dpr = paint::devicePixelRatio(painter);
    m_cache.ensure(size(), dpr);
    const GaugeImageCache::Images& images = m_cache.images();

    const QRect source = paint::deviceCover(QRectF(area), dpr).intersected(images.staticLayers.rect());
    painter.drawImage(QRectF(QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), images.staticLayers, QRectF(source));

    const QRectF needle = needleBounds(m_value);
    if (needle.intersects(area)) {
        painter.save();
        if (!QRectF(area).contains(needle))
            painter.setClipRect(area, Qt::IntersectClip);
        const GaugeImageCache::TurnedNeedle turned = m_cache.turnedNeedle(m_cache.needlePlacement(size()).angle(m_value));
        if (!turned.image.isNull())
            painter.drawImage(turned.origin, turned.image);
        painter.restore();
    }

    // Only the part of the cap inside the exposed area, so that its soft edge is never laid twice.
    const QRect capPixels = QRect(paint::deviceCover(QRectF(images.capOrigin, QSizeF(images.cap.size()) / dpr), dpr));
    const QRect capPart = capPixels.intersected(paint::deviceCover(QRectF(area), dpr));
    if (!capPart.isEmpty()) {
        painter.drawImage(QRectF(QPointF(capPart.topLeft()) / dpr, QSizeF(capPart.size()) / dpr), images.cap,
                          QRectF(capPart.translated(-capPixels.topLeft())));
    }

    if (showsFocus()) {
        ensureFocusRing(size(), dpr);
        painter.drawImage(QRectF(QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), m_focusRing, QRectF(source));
    }
}

void GaugeWidget::ensureFocusRing(const QSize& size, double dpr)
{
    const GaugeRenderer& renderer = *m_cache.renderer();
    const QRgb colour = renderer.focusColour().rgba();
    if (!m_focusRing.isNull() && size == m_focusRingSize && dpr == m_focusRing.devicePixelRatio() && colour == m_focusRingColour)
        return;
    const QSizeF logical(size);
    m_focusRing = QImage(paint::deviceCover(QRectF(QPointF(0, 0), logical), dpr).size(), QImage::Format_ARGB32_Premultiplied);
    m_focusRing.setDevicePixelRatio(dpr);
    m_focusRing.fill(Qt::transparent);
    QPainter painter(&m_focusRing);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring's outer edge lies on the gauge's, so it stays within the widget where the dial fills it.
    painter.strokePath(renderer.outline(logical, look::kFocusRingWidth / 2),
                       QPen(QColor::fromRgba(colour), look::kFocusRingWidth));
    m_focusRingSize = size;
    m_focusRingColour = colour;
}

void GaugeWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintGauge(painter, event->rect());
}

bool GaugeWidget::showsFocus() const
{
    return m_keyboardFocus && hasFocus() && m_cache.renderer();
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
        m_keyboardFocus = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        break;
    default:
        m_keyboardFocus = false;
        break;
    }
    update();   // the ring runs round the whole gauge
}

void GaugeWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Only the gauge with the focus keeps a ring image.
    m_focusRing = QImage();
    update();
}

} // namespace gaugectl
