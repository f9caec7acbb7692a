// The renderer's needle and cap: their shapes, fills and shadows, drawn in the needle's own frame.

#include "gaugectl/core/GaugeRenderer.h"

#include "gaugectl/core/GaugeFace.h"
#include "gaugectl/core/PaintHelpers.h"
#include "gaugectl/core/RendererStrokes.h"
#include <QConicalGradient>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace gaugectl {

// ---- Needle and cap ------------------------------------------------------------------------

namespace {

// The pointer's outline in its own frame: pivot at the origin, pointing along +y.
QPainterPath pointerPath(const PointerLook& p, double unit)
{
    const double w = p.width * unit;
    const double tip = p.tipLength * unit;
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
        path.quadTo(0, tip + tipW * 0.5, tipW, tip - tipW);
        path.lineTo(shoulderW, shoulder);
        path.lineTo(w / 2, 0);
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
    if (edge.color.alpha() == 0)
        return edge;
    const QColor darker = p.fillLook().first.lightnessF() <= p.fillLook().second.lightnessF() ? p.fillLook().first : p.fillLook().second;
    QColor ink = edge.color;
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
        across.setColorAt(s - soft, first);
        across.setColorAt(s + soft, second);
        across.setColorAt(1.0, second);
        return across;
    }
    case FillType::AlongRun:
    case FillType::AlongLength: {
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

void GaugeRenderer::paintPointerPart(QPainter& painter, const PointerLook& p, double unit, NeedlePart part) const
{
    const QPainterPath path = pointerPath(p, unit);
    if (part == NeedlePart::Shadow) {
        if (!p.castsShadow || colorFromArgb(p.shadowColor).alpha() == 0)
            return;
        painter.fillPath(path, colorFromArgb(p.shadowColor));
        const double soft = std::hypot(p.shadowOffset().x(), p.shadowOffset().y()) * unit * look::kShadowSoftness;
        if (soft > 0)
            painter.strokePath(path, QPen(paint::withAlpha(colorFromArgb(p.shadowColor), 0.5), soft));
        return;
    }
    const OutlineLook edge = needleEdge(p);
    const double least = look::kNeedleEdgeDevice / paint::devicePixelRatio(painter);
    strokeOutline(painter, path, edge, unit, OutlinePass::BeneathFill, p.outlineAlpha(), least);
    painter.fillPath(path, pointerBrush(p, path.boundingRect(), p.fillAlpha()));
    strokeOutline(painter, path, edge, unit, OutlinePass::OverFill, p.outlineAlpha(), least);
}

void GaugeRenderer::paintPointer(QPainter& painter, const GaugeGeometry& g, const PointerLook& p, double angle) const
{
    for (const NeedlePart part : {NeedlePart::Shadow, NeedlePart::Body}) {
        painter.save();
        painter.translate(g.centre() + (part == NeedlePart::Shadow ? p.shadowOffset() * g.unit() : QPointF()));
        painter.rotate(angle);
        paintPointerPart(painter, p, g.unit(), part);
        painter.restore();
    }
}

std::optional<size_t> GaugeRenderer::needleIndex(std::string_view instanceName) const
{
    const auto& needles = m_look.needles;
    const auto it = std::find_if(needles.begin(), needles.end(),
                                 [&](const PointerLook& p) { return p.instanceName == instanceName; });
    if (it == needles.end())
        return std::nullopt;
    return static_cast<size_t>(it - needles.begin());
}

QRectF GaugeRenderer::needleFrame(const QSizeF& size) const
{
    const GaugeGeometry g = geometry(size);
    const double u = g.unit();
    QRectF frame;
    for (const PointerLook& p : m_look.needles) {
        const double soft = p.castsShadow ? std::hypot(p.shadowOffset().x(), p.shadowOffset().y()) * u * look::kShadowSoftness : 0.0;
        const double margin = std::max({p.outlineLook().width * u, 1.0, soft}) + 1.0;
        frame |= pointerPath(p, u).boundingRect().adjusted(-margin, -margin, margin, margin);
    }
    // Turned any way, no part of the needle or its shadow farther from the pivot than the
    // control's farthest corner can show: the frame need not reach beyond that.
    double reach = 0;
    for (const QPointF corner : {g.bounds().topLeft(), g.bounds().topRight(), g.bounds().bottomLeft(), g.bounds().bottomRight()})
        reach = std::max(reach, std::hypot(corner.x() - g.centre().x(), corner.y() - g.centre().y()));
    reach += std::hypot(needleShadowOffset(size).x(), needleShadowOffset(size).y()) + 1.0;
    return frame.intersected(QRectF(-reach, -reach, 2 * reach, 2 * reach));
}

QPointF GaugeRenderer::needleShadowOffset(const QSizeF& size) const
{
    for (const PointerLook& p : m_look.needles) {
        if (p.castsShadow)
            return p.shadowOffset() * geometry(size).unit();
    }
    return {};
}

void GaugeRenderer::paintNeedleFrame(QPainter& painter, const QSizeF& size, NeedlePart part) const
{
    const double u = geometry(size).unit();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PointerLook& p : m_look.needles)
        paintPointerPart(painter, p, u, part);
    painter.restore();
}

void GaugeRenderer::paintNeedle(QPainter& painter, const QSizeF& size, double value) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return;
    painter.save();
    // Clipping costs on every tick; a needle inside the control needs none.
    if (!g.bounds().contains(unclippedNeedleBounds(g, value)))
        painter.setClipRect(g.bounds(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    const double angle = g.angleOf(g.clampToScale(value));
    for (const PointerLook& needle : m_look.needles)
        paintPointer(painter, g, needle, angle);
    painter.restore();
}

void GaugeRenderer::paintCapDisc(QPainter& painter, const GaugeGeometry& g, const PointerLook& cap) const
{
    const double u = g.unit();
    const double r = cap.width / 2 * u;
    const QPointF c = g.centre();
    if (r <= 0)
        return;
    painter.setPen(Qt::NoPen);
    if (cap.castsShadow && colorFromArgb(cap.shadowColor).alpha()) {
        const QPointF s = c + cap.shadowOffset() * u;
        const double soft = std::hypot(cap.shadowOffset().x(), cap.shadowOffset().y()) * u * look::kShadowSoftness;
        painter.setBrush(paint::withAlpha(colorFromArgb(cap.shadowColor), 0.5));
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
    ring.setColorAt(1.0 - look::kCapRingWidth, paint::withAlpha(second, 0.0));
    ring.setColorAt(1.0, paint::withAlpha(paint::mix(second, paint::kBlack, 0.35), cap.fillAlpha()));
    painter.setBrush(ring);
    painter.drawEllipse(c, r, r);
    QRadialGradient spot(c - QPointF(r, r) * 0.35, r * 0.75);
    spot.setColorAt(0.0, paint::withAlpha(paint::kWhite, look::kCapDomeHighlight * cap.fillAlpha()));
    spot.setColorAt(1.0, paint::withAlpha(paint::kWhite, 0.0));
    painter.setBrush(spot);
    painter.drawEllipse(c, r, r);
    painter.setBrush(Qt::NoBrush);
    strokeOutline(painter, disc, cap.outlineLook(), u, OutlinePass::OverFill, cap.outlineAlpha());
}

void GaugeRenderer::paintCap(QPainter& painter, const QSizeF& size) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return;
    painter.save();
    painter.setClipRect(g.bounds(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PointerLook& cap : m_look.caps)
        paintCapDisc(painter, g, cap);
    painter.restore();
}

QRectF GaugeRenderer::turnedNeedleBounds(const QRectF& frame, const QPointF& shadowOffset, const QPointF& pivot, double angle)
{
    // The needle's frame turned to the angle, where both the shadow and the body fall.
    QTransform t;
    t.translate(pivot.x(), pivot.y());
    t.rotate(angle);
    const QRectF body = t.mapRect(frame);
    return body | body.translated(shadowOffset);
}

QRectF GaugeRenderer::unclippedNeedleBounds(const GaugeGeometry& g, double value) const
{
    const QSizeF size = g.bounds().size();
    return turnedNeedleBounds(needleFrame(size), needleShadowOffset(size), g.centre(), g.angleOf(g.clampToScale(value)));
}

QRectF GaugeRenderer::needleBounds(const QSizeF& size, double value) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return {};
    return unclippedNeedleBounds(g, value).intersected(g.bounds());
}

QRectF GaugeRenderer::capBounds(const QSizeF& size) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return {};
    const double u = g.unit();
    QRectF bounds;
    for (const PointerLook& cap : m_look.caps) {
        const double r = cap.width / 2 * u + std::max(cap.outlineLook().width * u, 1.0);
        QRectF disc(g.centre() - QPointF(r, r), QSizeF(2 * r, 2 * r));
        bounds |= disc;
        if (cap.castsShadow) {
            const double soft = std::hypot(cap.shadowOffset().x(), cap.shadowOffset().y()) * u * look::kShadowSoftness;
            bounds |= disc.translated(cap.shadowOffset() * u).adjusted(-soft, -soft, soft, soft);
        }
    }
    return bounds.adjusted(-1, -1, 1, 1).intersected(g.bounds());
}

} // namespace gaugectl
