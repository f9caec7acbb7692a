#pragma once

// The background of a gauge: a round dial (full dials) or a fan that follows the scale (quarter
// and arc dials), built the way its style index says. See GaugeLook.h for what each style is.

#include "gaugectl/core/GaugeGeometry.h"
#include "gaugectl/core/GaugeLook.h"

#include <QPainterPath>

class QPainter;

namespace gaugectl {

class GaugeFace {
public:
    // hubRadius: in U, the part around the pivot that a fan keeps (cap and needle tail).
    GaugeFace(const BackgroundLook& look, const GaugeGeometry& geometry, double hubRadius);

    void paint(QPainter& painter) const;

    // The background's outline, moved inward by inset (in U).
    QPainterPath shape(double inset = 0.0) const;
    // The gauge's whole outer edge, moved inward by inset (in U): the plate of a plate style,
    // otherwise the background's outline.
    QPainterPath outline(double inset = 0.0) const;

private:
    QPainterPath plate(double inset) const;
    bool isQuarter() const;
    QPainterPath quarter(double inset) const;
    QPainterPath ring(double outerInset, double innerInset) const;
    void paintRim(QPainter& painter, double from, double to, const QBrush& brush) const;
    void paintFace(QPainter& painter, double inset, const QBrush& brush) const;
    QBrush metallic(const QColor& light, const QColor& dark, double contrast) const;
    QBrush radialFace(const QColor& centre, const QColor& edge) const;
    QBrush litAcross(const QColor& light, const QColor& dark, bool reversed = false) const;
    void paintGlass(QPainter& painter, double inset, double strength) const;
    void paintInnerShadow(QPainter& painter, double inset, double width, double strength) const;
    void paintBrushed(QPainter& painter, double inset) const;
    void paintScrews(QPainter& painter) const;
    void paintPlate(QPainter& painter) const;
    void paintKnurl(QPainter& painter, double from, double to) const;
    void paintOutline(QPainter& painter) const;

    const BackgroundLook& m_look;
    const GaugeGeometry& m_geometry;
    double m_hubRadius;
    double m_radius;    // U: the dial's radius, 50
};

} // namespace gaugectl
