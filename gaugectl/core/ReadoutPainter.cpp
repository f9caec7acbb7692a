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

// The font of readout at the size its text is drawn at where it fits the box, in device pixels:
// fontSize, grown on small dials toward the size at which labels stay legible, and no taller than
// the box.
QFont baseFont(const Readout& readout, const QRectF& box, double unit, double dpr)
{
    QFont font;
    font.setFamilies({ readout.font, QString::fromLatin1(look::kLabelFallbackFamily) });
    font.setBold(readout.bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    const double pixels = std::min(std::max(readout.fontSize * unit, look::kLabelLegiblePixels), box.height());
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * dpr))));
    return font;
}

// The width in device pixels that text may take within the box's frame.
double textRoom(const Readout& readout, const QRectF& box, double unit, double dpr)
{
    return (box.width() - (readout.frame ? 2 * readout.frame->width * unit : 0.0)) * dpr;
}

// A font for the text and the text's width in it, device pixels.
struct FittedText {
    QFont font;
    double width = 0;
};

// font, shrunk step by step until text fits room, down to the labels' least size.
FittedText fitted(QFont font, const QString& text, double room, double dpr)
{
    for (;;) {
        const double width = QFontMetricsF(font).horizontalAdvance(text);
        const int smaller = static_cast<int>(std::floor(font.pixelSize() * kShrinkStep));
        if (width <= room || smaller < look::kLabelMinimumPixels * dpr)
            return { font, width };
        font.setPixelSize(smaller);
    }
}

// The box's fill and frame.
void drawGround(QPainter& painter, const Readout& readout, const QRectF& box, double unit)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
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
    painter.restore();
}

// The text centred in the box on its digits' height, so that it stands in the middle whatever the
// font's ascent and descent. It is laid out in device pixels, as the labels are, so that its
// hinting holds at every ratio.
void drawText(QPainter& painter, const Readout& readout, const QRectF& box, const FittedText& fit, const QString& text)
{
    const double dpr = paint::devicePixelRatio(painter);
    const double x = std::round(box.center().x() * dpr - fit.width / 2);
    const double baseline = std::round(box.center().y() * dpr + QFontMetricsF(fit.font).capHeight() / 2);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.scale(1 / dpr, 1 / dpr);
    painter.setFont(fit.font);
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
    const double unit = unitAt(renderer, size);
    const double dpr = paint::devicePixelRatio(painter);
    const QString text = readout.format(value);
    drawGround(painter, readout, box, unit);
    drawText(painter, readout, box, fitted(baseFont(readout, box, unit, dpr), text, textRoom(readout, box, unit, dpr), dpr), text);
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
    const bool sameGround = renderer == m_renderer && size == m_size && dpr == m_dpr && !m_ground.isNull();
    if (sameGround && text == m_text && !m_image.isNull())
        return m_image;
    if (!sameGround) {
        // The box, its fill and frame and the font change only with the look, size or ratio.
        m_box = ReadoutPainter::box(*renderer, QSizeF(size), dpr);
        const double unit = unitAt(*renderer, QSizeF(size));
        m_ground = QImage(paint::deviceCover(m_box, dpr).size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_ground.setDevicePixelRatio(dpr);
        m_ground.fill(Qt::transparent);
        QPainter painter(&m_ground);
        painter.translate(-m_box.topLeft());
        drawGround(painter, *readout, m_box, unit);
        m_font = baseFont(*readout, m_box, unit, dpr);
        m_room = textRoom(*readout, m_box, unit, dpr);
        m_renderer = renderer;
        m_size = size;
        m_dpr = dpr;
    }
    m_image = m_ground.copy();
    {
        QPainter painter(&m_image);
        painter.translate(-m_box.topLeft());
        drawText(painter, *readout, m_box, fitted(m_font, text, m_room, dpr), text);
    }
    m_text = text;
    ++m_draws;
    return m_image;
}

} // namespace gaugectl
