#pragma once

/// @file
/// Where things stand on a dial of a given size: the dial's centre and unit, and the one angle
/// function that places every value. All of it in floating point, in logical pixels.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/LookExtras.h"
#include "gaugectl/format/GaugeState.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace gaugectl {

/// The dial of a control layer at one size, in logical pixels: its rectangle, centre and unit U, its
/// scale, and the angle of each value.
class GAUGECORE_EXPORT GaugeGeometry {
public:
    /// The dial that layer places in a control of size, its values laid along the sweep by scale.
    GaugeGeometry(const gaugectl::format::LayerPayload& layer, const QSizeF& size, ScaleMapping scale = {});

    /// The control's own rectangle, (0, 0, size): nothing is drawn outside it.
    QRectF bounds() const { return m_bounds; }
    /// The dial rectangle in pixels; it may reach outside bounds().
    QRectF dialRect() const { return m_dialRect; }
    /// The centre of the dial rectangle, the needle's pivot.
    QPointF centre() const { return m_centre; }
    /// One U, the unit of every stored length: a hundredth of the dial's diameter.
    double unit() const { return m_unit; }

    /// Where the scale starts: degrees from straight down, clockwise.
    double startAngle() const { return m_start; }
    /// The scale's sweep in degrees, clockwise.
    double sweep() const { return m_sweep; }
    /// The value at the start of the scale.
    double minimum() const { return m_minimum; }
    /// The value at the end of the scale.
    double maximum() const { return m_maximum; }
    /// How many major marks the scale has, both ends included.
    int majorCount() const { return m_majorCount; }

    /// How the scale lays its values along the sweep.
    const ScaleMapping& scale() const { return m_scale; }
    /// The angle of value v: degrees from straight down, clockwise, through the scale's mapping.
    /// Not clamped.
    double angleOf(double value) const;
    /// v clamped to the scale's range.
    double clampToScale(double value) const;
    /// The value of major mark i, 0 <= i < majorCount(): the marks stand at equal angles, each at
    /// the value the scale's mapping puts there.
    double majorValue(int i) const;
    /// The unit vector pointing at angle (degrees, from straight down, clockwise).
    static QPointF direction(double angle);
    /// The point at angle and radius (in U) from the centre.
    QPointF pointAt(double angle, double radiusInUnits) const;
    /// Qt's angle convention (counter-clockwise from three o'clock) for one of ours.
    static double qtAngle(double angle) { return 270.0 - angle; }

private:
    QRectF m_bounds;
    QRectF m_dialRect;
    QPointF m_centre;
    double m_unit = 0;
    double m_start = 0;
    double m_sweep = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    int m_majorCount = 0;
    ScaleMapping m_scale;
};

} // namespace gaugectl
