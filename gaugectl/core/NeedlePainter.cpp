/*
 * Draws a needle or a cap from the PointerLook that the painter refers to. One path, built with
 * the pivot at the origin, serves the needle's outline, bounds, shadow and body, so measuring and
 * drawing agree on the shape. A caller can draw the two parts unturned and place them itself, or
 * let paint() turn them about the dial's centre. The shadow's offset stays outside the turned
 * frame either way, so the light keeps its direction. Caps are drawn straight at the centre. No
 * render hints are set here, so smooth edges depend on those the caller has set.
 */
#include "gaugectl/core/NeedlePainter.h"

#include "gaugectl/core/PaintHelpers.h"
#include "gaugectl/core/RendererStrokes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace gaugectl {

namespace {

// The pointer's outline in its own frame: pivot at the origin, pointing along +y.
QPainterPath pointerPath(const PointerLook& p, double unit)
{
    const double w = p.width * unit;
    const double tip = p.tipLength * unit;
    // The length counts tip and tail together: length 100 with a tip of 70 leaves a tail of 30. A
    // tip longer than the whole length gives no tail rather than a negative one.
    const double tail = std::max(p.length - p.tipLength, 0.0) * unit;
    QPainterPath path;
    switch (p.needleShape()) {
    case NeedleShape::Disc:
        path.addEllipse(QPointF(0, 0), w / 2, w / 2);
        break;
    case NeedleShape::Bar:
        path.addRect(QRectF(-w / 2, -tail, w, tip + tail));
        break;
    case NeedleShape::Tapered: {
        const double tipW = w * look::kNeedleTipWidth / 2;
        const double tailW = w * look::kNeedleTailWidth / 2;
        const double shoulder = tip * look::kNeedleShoulder, shoulderW = w * look::kNeedleShoulderWidth / 2;
        path.moveTo(-w / 2, 0);
        path.lineTo(-shoulderW, shoulder);
        path.lineTo(-tipW, tip - tipW);
        // The control point lies beyond the tip, but the curve passes only halfway to it: it peaks
        // at tip - tipW / 4, so the needle stays just within its tip length.
        path.quadTo(0, tip + tipW * 0.5, tipW, tip - tipW);
        path.lineTo(shoulderW, shoulder);
        path.lineTo(w / 2, 0);
        // The tail ends in a half circle of radius tailW, which needs a tail longer than that
        // radius. With a shorter one the outline closes straight across the pivot.
        if (tail > tailW) {
            path.lineTo(tailW, -tail + tailW);
            path.arcTo(QRectF(-tailW, -tail, 2 * tailW, 2 * tailW), 0.0, 180.0);
        }
        path.closeSubpath();
        break;
    }
    }
    return path;
}

// The needle's outline as drawn (no thinner than kNeedleEdgeDevice device pixels): the stored one
// in the darker of the body's colours shaded toward the outline's own, so that the needle's edge
// stands out from a light face as its light flank does from a dark one.
OutlineLook needleEdge(const PointerLook& p)
{
    OutlineLook edge = p.outlineLook();
    // A transparent outline must leave before the mixing, which would give it some opacity and
    // make strokeOutline draw it.
    if (edge.color.alpha() == 0)
        return edge;
    const QColor darker = p.fillLook().first.lightnessF() <= p.fillLook().second.lightnessF() ? p.fillLook().first : p.fillLook().second;
    QColor ink = edge.color;
    // The outline's own alpha is dropped here, so a faint outline colour still shades the edge
    // fully. Its opacity setting comes in later, through outlineAlpha().
    ink.setAlpha(255);
    edge.color = paint::mix(darker, ink, look::kNeedleEdgeShade);
    return edge;
}

QBrush pointerBrush(const PointerLook& p, const QRectF& frame, double opacity)
{
    const QColor first = paint::withAlpha(p.fillLook().first, opacity);
    const QColor second = paint::withAlpha(p.fillLook().second, opacity);
    switch (p.fillLook().type) {
    case FillType::LitAcross: {
        // Lit across: the flank toward rising values in the first colour, the other in the second.
        QLinearGradient across(QPointF(frame.left(), 0), QPointF(frame.right(), 0));
        const double s = look::kNeedleFacetSplit, soft = look::kNeedleFacetSoftness;
        across.setColorAt(0.0, first);
        // Both colours stay flat outside a narrow blend around the split: a split of 0.5 with a
        // softness of 0.1 would blend from 0.4 to 0.6.
        across.setColorAt(s - soft, first);
        across.setColorAt(s + soft, second);
        across.setColorAt(1.0, second);
        return across;
    }
    case FillType::AlongRun:
    case FillType::AlongLength: {
        // The run goes from the pivot to the tip. The tail lies before its start and takes the
        // plain first colour, as gradients pad by default.
        QLinearGradient along(QPointF(0, 0), QPointF(0, frame.bottom()));
        along.setColorAt(0.0, first);
        along.setColorAt(1.0, second);
        return along;
    }
    default:
        return over(first, second);
    }
}

} // namespace

QPainterPath NeedlePainter::outline(double unit) const
{
    return pointerPath(m_look, unit);
}

QPointF NeedlePainter::shadowOffset(double unit) const
{
    return m_look.castsShadow ? m_look.shadowOffset() * unit : QPointF();
}

QRectF NeedlePainter::frame(const GaugeGeometry& g) const
{
    const double u = g.unit();
    const PointerLook& p = m_look;
    const double soft = p.castsShadow ? std::hypot(p.shadowOffset().x(), p.shadowOffset().y()) * u * look::kShadowSoftness : 0.0;
    // The largest allowance counts, not their sum: an outline of 3 pixels and a blur of 5 give a
    // margin of 6, with the extra pixel included.
    const double margin = std::max({p.outlineLook().width * u, 1.0, soft}) + 1.0;
    const QRectF frame = pointerPath(p, u).boundingRect().adjusted(-margin, -margin, margin, margin);
    // Turned any way, no part of the needle or its shadow farther from the pivot than the
    // control's farthest corner can show: the frame need not reach beyond that.
    double reach = 0;
    for (const QPointF corner : {g.bounds().topLeft(), g.bounds().topRight(), g.bounds().bottomLeft(), g.bounds().bottomRight()})
        reach = std::max(reach, std::hypot(corner.x() - g.centre().x(), corner.y() - g.centre().y()));
    const QPointF shadow = shadowOffset(u);
    // A shadow is moved after turning, so a point of it that shows may come from farther out in
    // the frame, by the offset's length. For a centre 141.4 from the corners and an offset of (3,
    // 4), the reach is 141.4 + 5 + 1 = 147.4.
    reach += std::hypot(shadow.x(), shadow.y()) + 1.0;
    return frame.intersected(QRectF(-reach, -reach, 2 * reach, 2 * reach));
}

QRectF NeedlePainter::turnedBounds(const QRectF& frame, const QPointF& shadowOffset, const QPointF& pivot, double angle)
{
    // The needle's frame turned to the angle, where both the shadow and the body fall.
    QTransform t;
    // QTransform applies the latest operation first: points turn about the origin, then move to
    // the pivot. Swapping the calls would swing the pivot itself around.
    t.translate(pivot.x(), pivot.y());
    t.rotate(angle);
    const QRectF body = t.mapRect(frame);
    return body | body.translated(shadowOffset);
}

void NeedlePainter::paintPart(QPainter& painter, double unit, Part part) const
{
    const PointerLook& p = m_look;
    const QPainterPath path = pointerPath(p, unit);
    if (part == Part::Shadow) {
        if (!p.castsShadow || colorFromArgb(p.shadowColor).alpha() == 0)
            return;
        painter.fillPath(path, colorFromArgb(p.shadowColor));
        // The soft rim is a half-opaque stroke centred on the path, so half its width falls
        // outside the solid shadow. The offset is not applied here; the caller must place the
        // shadow.
        const double soft = std::hypot(p.shadowOffset().x(), p.shadowOffset().y()) * unit * look::kShadowSoftness;
        if (soft > 0)
            painter.strokePath(path, QPen(paint::withAlpha(colorFromArgb(p.shadowColor), 0.5), soft));
        return;
    }
    const OutlineLook edge = needleEdge(p);
    // The floor is set in device pixels and divided by the ratio: 1.5 device pixels would be 0.75
    // logical at a ratio of 2.
    const double least = look::kNeedleEdgeDevice / paint::devicePixelRatio(painter);
    // Of this call and the one after the fill, at most one draws, as the outline's style picks its
    // pass.
    strokeOutline(painter, path, edge, unit, OutlinePass::BeneathFill, p.outlineAlpha(), least);
    painter.fillPath(path, pointerBrush(p, path.boundingRect(), p.fillAlpha()));
    strokeOutline(painter, path, edge, unit, OutlinePass::OverFill, p.outlineAlpha(), least);
}

void NeedlePainter::paint(QPainter& painter, const GaugeGeometry& g, double angle) const
{
    for (const Part part : {Part::Shadow, Part::Body}) {
        painter.save();
        // Moving before rotating keeps the shadow's offset in the dial's axes. In the other order
        // the shadow would circle the needle as the value changes.
        painter.translate(g.centre() + (part == Part::Shadow ? m_look.shadowOffset() * g.unit() : QPointF()));
        painter.rotate(angle);
        paintPart(painter, g.unit(), part);
        painter.restore();
    }
}

void NeedlePainter::paintCap(QPainter& painter, const GaugeGeometry& g) const
{
    const PointerLook& cap = m_look;
    const double u = g.unit();
    const double r = cap.width / 2 * u;
    const QPointF c = g.centre();
    if (r <= 0)
        return;
    // Pen and brush are changed without a save, so the caller's own are lost once the cap is
    // drawn.
    painter.setPen(Qt::NoPen);
    if (cap.castsShadow && colorFromArgb(cap.shadowColor).alpha()) {
        const QPointF s = c + cap.shadowOffset() * u;
        const double soft = std::hypot(cap.shadowOffset().x(), cap.shadowOffset().y()) * u * look::kShadowSoftness;
        painter.setBrush(paint::withAlpha(colorFromArgb(cap.shadowColor), 0.5));
        // The wider, half-opaque disc goes first and the solid one over it, leaving a faint rim of
        // width soft.
        painter.drawEllipse(s, r + soft, r + soft);
        painter.setBrush(colorFromArgb(cap.shadowColor));
        painter.drawEllipse(s, r, r);
    }
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    strokeOutline(painter, disc, cap.outlineLook(), u, OutlinePass::BeneathFill, cap.outlineAlpha());
    const QColor first = paint::withAlpha(cap.fillLook().first, cap.fillAlpha());
    const QColor second = paint::withAlpha(cap.fillLook().second, cap.fillAlpha());
    QBrush body;
    if (cap.fillLook().type == FillType::LitAcross) {
        // 0.7071 is about 1/√2, which puts the gradient's ends on the rim: for r = 10 they lie
        // 7.07 off on each axis, 10 from the centre.
        QLinearGradient lit(c - QPointF(r, r) * 0.7071, c + QPointF(r, r) * 0.7071);
        lit.setColorAt(0.0, first);
        lit.setColorAt(1.0, second);
        body = lit;
    } else if (cap.fillLook().type == FillType::AlongRun || cap.fillLook().type == FillType::AlongLength) {
        QRadialGradient out(c, r);
        out.setColorAt(0.0, first);
        out.setColorAt(1.0, second);
        body = out;
    } else {
        body = over(first, second);
    }
    painter.setBrush(body);
    painter.drawEllipse(c, r, r);
    // A domed cap: a darker ring at its edge and a soft spot where the light falls.
    QRadialGradient ring(c, r);
    // Inside the first stop the gradient pads with this transparent colour, so the middle of the
    // cap keeps its fill.
    ring.setColorAt(1.0 - look::kCapRingWidth, paint::withAlpha(second, 0.0));
    ring.setColorAt(1.0, paint::withAlpha(paint::mix(second, paint::kBlack, 0.35), cap.fillAlpha()));
    painter.setBrush(ring);
    painter.drawEllipse(c, r, r);
    // The spot is centred up and to the left and reaches past the rim there; filling the cap's own
    // circle with it cuts it off at the edge.
    QRadialGradient spot(c - QPointF(r, r) * 0.35, r * 0.75);
    spot.setColorAt(0.0, paint::withAlpha(paint::kWhite, look::kCapDomeHighlight * cap.fillAlpha()));
    spot.setColorAt(1.0, paint::withAlpha(paint::kWhite, 0.0));
    painter.setBrush(spot);
    painter.drawEllipse(c, r, r);
    painter.setBrush(Qt::NoBrush);
    strokeOutline(painter, disc, cap.outlineLook(), u, OutlinePass::OverFill, cap.outlineAlpha());
}

QRectF NeedlePainter::capBounds(const GaugeGeometry& g) const
{
    const PointerLook& cap = m_look;
    const double u = g.unit();
    // The outline's whole width is added, and at least one pixel for antialiasing: a cap 20 wide
    // with an outline of 2, at unit 1, gets a radius of 12. Even a cap of no width gets a small
    // box, though paintCap draws nothing for it.
    const double r = cap.width / 2 * u + std::max(cap.outlineLook().width * u, 1.0);
    QRectF bounds(g.centre() - QPointF(r, r), QSizeF(2 * r, 2 * r));
    if (cap.castsShadow) {
        const double soft = std::hypot(cap.shadowOffset().x(), cap.shadowOffset().y()) * u * look::kShadowSoftness;
        bounds |= bounds.translated(cap.shadowOffset() * u).adjusted(-soft, -soft, soft, soft);
    }
    return bounds;
}

} // namespace gaugectl
