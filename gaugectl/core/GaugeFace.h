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
    // What every style draws with: the stored colours, the rim as drawn, the light.
    struct Tones;
    Tones tones() const;
    // One construction per style, drawn between the keyline and the outline.
    void paintFlat(QPainter& painter, const Tones& t) const;
    void paintChromeRing(QPainter& painter, const Tones& t) const;
    void paintBevelledBezel(QPainter& painter, const Tones& t) const;
    void paintSatin(QPainter& painter, const Tones& t) const;
    void paintGlassDome(QPainter& painter, const Tones& t) const;
    void paintDoubleRing(QPainter& painter, const Tones& t) const;
    void paintWarmFace(QPainter& painter, const Tones& t) const;
    void paintDarkHub(QPainter& painter, const Tones& t) const;
    void paintKnurledBezel(QPainter& painter, const Tones& t) const;
    void paintPanelPlate(QPainter& painter, const Tones& t) const;
    void paintSunken(QPainter& painter, const Tones& t) const;
    void paintAccentRing(QPainter& painter, const Tones& t) const;

    // The face's own fill: from the centre out for fill type 3, else the centre colour evenly.
    QBrush faceBrush(const QColor& centre, const QColor& edge) const;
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
