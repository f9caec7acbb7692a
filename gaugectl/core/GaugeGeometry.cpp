#include "gaugectl/core/GaugeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace gaugectl {

GaugeGeometry::GaugeGeometry(const gaugectl::format::LayerPayload& layer, const QSizeF& size, ScaleMapping scale)
    : m_bounds(QPointF(0, 0), size)
    , m_dialRect(size.width() * layer.left / 100.0, size.height() * layer.top / 100.0,
                 size.width() * layer.width / 100.0, size.height() * layer.height / 100.0)
    , m_start(layer.startAngle)
    , m_sweep(layer.sweep)
    , m_minimum(layer.minimum)
    , m_maximum(layer.maximum)
    , m_majorCount(static_cast<int>(std::min<uint32_t>(layer.majorCount, 1000)))
    , m_scale(std::move(scale))
{
    m_centre = m_dialRect.center();
    // A circular dial in a rectangle that is not square takes the rectangle's shorter side.
    m_unit = std::max(0.0, std::min(std::abs(m_dialRect.width()), std::abs(m_dialRect.height()))) / 100.0;
}

double GaugeGeometry::angleOf(double value) const
{
    if (!m_scale.isLinear())
        return m_start + m_sweep * m_scale.fractionOf(value, m_minimum, m_maximum);
    // The linear scale keeps its own order of operations, so every stream draws as it always has.
    const double span = m_maximum - m_minimum;
    if (span == 0 || !std::isfinite(span))
        return m_start;
    return m_start + m_sweep * (value - m_minimum) / span;
}

double GaugeGeometry::clampToScale(double value) const
{
    if (std::isnan(value))
        return m_minimum;
    return std::clamp(value, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
}

double GaugeGeometry::majorValue(int i) const
{
    if (m_majorCount < 2)
        return m_minimum;
    if (!m_scale.isLinear())
        return m_scale.valueAt(static_cast<double>(i) / (m_majorCount - 1), m_minimum, m_maximum);
    return m_minimum + (m_maximum - m_minimum) * i / (m_majorCount - 1);
}

QPointF GaugeGeometry::direction(double angle)
{
    const double rad = angle * std::numbers::pi / 180.0;
    // Straight down is +y on the screen; clockwise from there turns toward -x.
    return QPointF(-std::sin(rad), std::cos(rad));
}

QPointF GaugeGeometry::pointAt(double angle, double radiusInUnits) const
{
    return m_centre + direction(angle) * (radiusInUnits * m_unit);
}

} // namespace gaugectl
