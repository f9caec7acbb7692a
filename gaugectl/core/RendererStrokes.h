#pragma once

// Outline and colour helpers the renderer's painters share. Internal to the library.

#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/PaintHelpers.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace gaugectl {

// The first colour laid over the second, as fill type 0 asks.
inline QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF(), b = under.alphaF() * (1.0 - a);
    const double alpha = a + b;
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    return QColor::fromRgbF(static_cast<float>((top.redF() * a + under.redF() * b) / alpha),
                            static_cast<float>((top.greenF() * a + under.greenF() * b) / alpha),
                            static_cast<float>((top.blueF() * a + under.blueF() * b) / alpha),
                            static_cast<float>(alpha));
}

// leastWidth, in logical pixels, is the renderer's floor for the drawn width where it sets one.
inline QPen outlinePen(const QPainter& painter, const OutlineLook& outline, double unit, double opacity = 1.0,
                double leastWidth = 0.0)
{
    const QColor color = paint::withAlpha(outline.color, opacity);
    QPen pen = outline.width * unit >= leastWidth ? paint::linePen(painter, color, outline.width, unit) : QPen(color, leastWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Strokes path in the outline run's style: style 5 lies beneath the fill (call before filling),
// style 4 over it (call after).
enum class OutlinePass { BeneathFill, OverFill };
inline void strokeOutline(QPainter& painter, const QPainterPath& path, const OutlineLook& outline, double unit,
                   OutlinePass pass, double opacity = 1.0, double leastWidth = 0.0)
{
    const bool beneath = outline.style == OutlineStyle::Keyline;
    if (beneath != (pass == OutlinePass::BeneathFill) || outline.color.alpha() == 0)
        return;
    painter.strokePath(path, outlinePen(painter, outline, unit, opacity, leastWidth));
}

} // namespace gaugectl
