#include "gaugectl/core/ReadoutPainter.h"

#include "gaugectl/core/LookTuning.h"
#include "gaugectl/core/PaintHelpers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace gaugectl {

namespace {

// The font's pixel sizes tried, largest first, where the text is wider than its box.
constexpr double kShrinkStep = 0.9;

// An edge in logical pixels moved onto the nearest device pixel.
double onDevicePixel(double x, double dpr)
{
    return std::round(x * dpr) / dpr;
}

// The font of readout, in device pixels, at the size its text fits the box in, at the least the
// labels' smallest.
QFont fontFor(const Readout& readout, const QString& text, const QRectF& box, double unit, double dpr)
{
    QFont font;
    font.setFamilies({ readout.font, QString::fromLatin1(look::kLabelFallbackFamily) });
    font.setBold(readout.bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Small dials keep the value legible, as they keep their labels; the box bounds the text.
    double pixels = std::min(std::max(readout.fontSize * unit, look::kLabelLegiblePixels), box.height());
    for (;;) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * dpr))));
        const double inner = box.width() - (readout.frame ? 2 * readout.frame->width * unit : 0.0);
        if (pixels * kShrinkStep < look::kLabelMinimumPixels
            || QFontMetricsF(font).horizontalAdvance(text) <= inner * dpr)
            return font;
        pixels *= kShrinkStep;
    }
}

// Draws the readout showing text into box: fill, frame, then the text centred on its digits'
// height, so that it stands in the middle whatever the font's ascent and descent.
void draw(QPainter& painter, const Readout& readout, const QRectF& box, double unit, const QString& text)
{
    const double dpr = paint::devicePixelRatio(painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double radius = readout.frame ? readout.frame->radius * unit : 0.0;
    if (qAlpha(readout.background.argb) != 0) {
        QPainterPath fill;
        fill.addRoundedRect(box, radius, radius);
        painter.fillPath(fill, QColor::fromRgba(readout.background.argb));
    }
    if (readout.frame && qAlpha(readout.frame->colour.argb) != 0) {
        const double width = paint::lineWidth(painter, readout.frame->width, unit);
        const QRectF line = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(QColor::fromRgba(readout.frame->colour.argb), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(line, std::max(0.0, radius - width / 2), std::max(0.0, radius - width / 2));
    }
    // The text is laid out in device pixels, as the labels are, so that its hinting holds at
    // every ratio.
    const QFont font = fontFor(readout, text, box, unit, dpr);
    const QFontMetricsF metrics(font);
    const double x = std::round(box.center().x() * dpr - metrics.horizontalAdvance(text) / 2);
    const double baseline = std::round(box.center().y() * dpr + metrics.capHeight() / 2);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.scale(1 / dpr, 1 / dpr);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(readout.colour.argb));
    painter.drawText(QPointF(x, baseline), text);
    painter.restore();
}

double unitAt(const GaugeRenderer& renderer, const QSizeF& size)
{
    return renderer.geometry(size).unit();
}

} // namespace

QRectF ReadoutPainter::box(const GaugeRenderer& renderer, const QSizeF& size, double dpr)
{
    const std::optional<Readout>& readout = renderer.extras().readout;
    if (!readout || !renderer.readoutNeedle())
        return {};
    const GaugeGeometry g = renderer.geometry(size);
    const double u = g.unit();
    const QPointF centre = g.centre() + QPointF(readout->x, readout->y) * u;
    const double halfWidth = readout->width * u / 2;
    const double halfHeight = readout->height * u / 2;
    const QPointF topLeft(onDevicePixel(centre.x() - halfWidth, dpr), onDevicePixel(centre.y() - halfHeight, dpr));
    const QPointF bottomRight(onDevicePixel(centre.x() + halfWidth, dpr), onDevicePixel(centre.y() + halfHeight, dpr));
    return QRectF(topLeft, bottomRight);
}

QRect ReadoutPainter::repaintRect(const GaugeRenderer& renderer, const QSize& size, double dpr)
{
    return box(renderer, QSizeF(size), dpr).toAlignedRect().intersected(QRect(QPoint(0, 0), size));
}

bool ReadoutPainter::changes(const GaugeRenderer& renderer, double from, double to)
{
    const std::optional<Readout>& readout = renderer.extras().readout;
    return readout && readout->format(from) != readout->format(to);
}

void ReadoutPainter::paint(QPainter& painter, const GaugeRenderer& renderer, const QSizeF& size, double value)
{
    const QRectF box = ReadoutPainter::box(renderer, size, paint::devicePixelRatio(painter));
    if (box.isEmpty())
        return;
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    const Readout& readout = *renderer.extras().readout;
    draw(painter, readout, box, unitAt(renderer, size), readout.format(value));
    painter.restore();
}

const QImage& ReadoutImage::image(const std::shared_ptr<const GaugeRenderer>& renderer, const QSize& size, double dpr,
                                  double value)
{
    const Readout* readout = renderer && renderer->readoutNeedle() ? &*renderer->extras().readout : nullptr;
    if (!readout) {
        m_image = QImage();
        m_renderer = renderer;
        return m_image;
    }
    const QString text = readout->format(value);
    if (renderer == m_renderer && size == m_size && dpr == m_dpr && text == m_text && !m_image.isNull())
        return m_image;
    const QRectF box = ReadoutPainter::box(*renderer, QSizeF(size), dpr);
    m_image = QImage(paint::deviceCover(box, dpr).size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::transparent);
    {
        QPainter painter(&m_image);
        painter.translate(-box.topLeft());
        draw(painter, *readout, box, unitAt(*renderer, QSizeF(size)), text);
    }
    m_renderer = renderer;
    m_size = size;
    m_dpr = dpr;
    m_text = text;
    m_origin = box.topLeft();
    ++m_draws;
    return m_image;
}

} // namespace gaugectl
