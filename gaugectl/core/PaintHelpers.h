#pragma once

// Small drawing helpers shared by the gauge's painters.

#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/LookTuning.h"   // every painter that uses these draws with the tuning

#include <QColor>
#include <QPainter>
#include <QPaintDevice>
#include <QPen>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace gaugectl::paint {

inline double devicePixelRatio(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

// The device-pixel rectangle that covers a logical rectangle at dpr.
inline QRect deviceCover(const QRectF& logical, double dpr)
{
    const int left = static_cast<int>(std::floor(logical.left() * dpr));
    const int top = static_cast<int>(std::floor(logical.top() * dpr));
    const int right = static_cast<int>(std::ceil(logical.right() * dpr));
    const int bottom = static_cast<int>(std::ceil(logical.bottom() * dpr));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The width in logical pixels of a line of widthInUnits, never thinner than one device pixel.
inline double lineWidth(const QPainter& painter, double widthInUnits, double unit)
{
    return std::max(widthInUnits * unit, 1.0 / devicePixelRatio(painter));
}

// A pen for a line of widthInUnits. Lines no wider than a device pixel are cosmetic one-device-
// pixel hairlines, which the raster engine also draws without building a stroke outline.
inline QPen linePen(const QPainter& painter, const QColor& color, double widthInUnits, double unit)
{
    const double width = widthInUnits * unit;
    QPen pen(color, width * devicePixelRatio(painter) <= 1.0 ? 0.0 : width);
    pen.setCosmetic(width * devicePixelRatio(painter) <= 1.0);
    return pen;
}

inline QColor mix(const QColor& a, const QColor& b, double t)
{
    const double s = 1.0 - t;
    return QColor::fromRgbF(static_cast<float>(a.redF() * s + b.redF() * t),
                            static_cast<float>(a.greenF() * s + b.greenF() * t),
                            static_cast<float>(a.blueF() * s + b.blueF() * t),
                            static_cast<float>(a.alphaF() * s + b.alphaF() * t));
}

inline QColor withAlpha(QColor c, double alphaFactor)
{
    c.setAlphaF(static_cast<float>(std::clamp(c.alphaF() * alphaFactor, 0.0, 1.0)));
    return c;
}

// A fully transparent colour takes the hue of the colour it blends with, so that a gradient
// from it fades the other colour in instead of passing through a dark grey.
inline QColor transparentAs(const QColor& transparent, const QColor& other)
{
    if (transparent.alpha() != 0)
        return transparent;
    QColor c = other;
    c.setAlpha(0);
    return c;
}

inline const QColor kWhite = QColor(255, 255, 255);
inline const QColor kBlack = QColor(0, 0, 0);

} // namespace gaugectl::paint
