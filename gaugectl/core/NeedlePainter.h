#pragma once

// Draws one needle of a look, or one cap: the shape, its fill and outline, and its shadow. A
// needle is drawn in its own frame (pivot at the origin, pointing straight down, angle 0), so that
// it can be drawn once and turned to any value; each needle of a look has a painter of its own, so
// that each can stand at a value of its own. Internal to the library.
//
// A painter only looks at the PointerLook it is made with, which must outlive it; it is cheap to
// make wherever a needle is drawn.

#include "gaugectl/core/GaugeGeometry.h"
#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/GaugeRenderer.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace gaugectl {

class NeedlePainter {
public:
    using Part = GaugeRenderer::NeedlePart;

    explicit NeedlePainter(const PointerLook& look)
        : m_look(look)
    {
    }

    const PointerLook& look() const { return m_look; }

    // The needle's outline in its own frame, at unit logical pixels to U.
    QPainterPath outline(double unit) const;
    // What the needle and its shadow's blur cover in its own frame, no farther from the pivot than
    // the gauge's farthest corner, which is all that can show of it turned any way.
    QRectF frame(const GaugeGeometry& g) const;
    // Where the shadow falls from the needle, logical; none where the needle casts no shadow. The
    // light does not turn with the needle.
    QPointF shadowOffset(double unit) const;
    // What the needle of frame and shadow covers when turned to angle about pivot.
    static QRectF turnedBounds(const QRectF& frame, const QPointF& shadowOffset, const QPointF& pivot, double angle);

    // One part of the needle in its own frame.
    void paintPart(QPainter& painter, double unit, Part part) const;
    // The needle turned to angle (degrees clockwise from straight down) about the dial's centre:
    // its shadow first, then its body.
    void paint(QPainter& painter, const GaugeGeometry& g, double angle) const;

    // The look drawn as a cap: a domed disc on the pivot, with its shadow. It does not turn.
    void paintCap(QPainter& painter, const GaugeGeometry& g) const;
    // What the cap covers, shadow and antialiasing included.
    QRectF capBounds(const GaugeGeometry& g) const;

private:
    const PointerLook& m_look;
};

} // namespace gaugectl
