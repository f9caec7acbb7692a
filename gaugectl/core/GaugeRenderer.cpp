#include "gaugectl/core/GaugeRenderer.h"

#include "gaugectl/core/GaugeFace.h"
#include "gaugectl/core/Painting.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace gaugectl {

namespace {

// The first colour laid over the second, as fill type 0 asks.
QColor over(const QColor& top, const QColor& under)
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

bool isAxisAligned(double angle)
{
    const double r = std::fmod(std::abs(angle), 90.0);
    return r < 1e-6 || 90.0 - r < 1e-6;
}

// Snaps x (logical) to the nearest device pixel boundary.
double snapToBoundary(double x, double dpr)
{
    return std::round(x * dpr) / dpr;
}

// Snaps x (logical) to the centre of the device pixel it falls in.
double snapToCentre(double x, double dpr)
{
    return (std::floor(x * dpr) + 0.5) / dpr;
}

QPen outlinePen(const QPainter& painter, const OutlineLook& outline, double unit, double opacity = 1.0)
{
    QPen pen = paint::linePen(painter, paint::withAlpha(outline.color, opacity), outline.width, unit);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Strokes path in the outline run's style: style 5 lies beneath the fill (call before filling),
// style 4 over it (call after).
enum class OutlinePass { BeneathFill, OverFill };
void strokeOutline(QPainter& painter, const QPainterPath& path, const OutlineLook& outline, double unit,
                   OutlinePass pass, double opacity = 1.0)
{
    const bool beneath = outline.style == 5;
    if (beneath != (pass == OutlinePass::BeneathFill) || outline.color.alpha() == 0)
        return;
    painter.strokePath(path, outlinePen(painter, outline, unit, opacity));
}

} // namespace

GaugeRenderer::GaugeRenderer(gaugefmt::GaugeState state)
    : m_state(std::move(state))
    , m_look(GaugeLook::fromState(m_state))
{
}

GaugeGeometry GaugeRenderer::geometry(const QSizeF& size) const
{
    return GaugeGeometry(m_look.layer, size);
}

void GaugeRenderer::paint(QPainter& painter, const QSizeF& size, double value) const
{
    paintStatic(painter, size);
    paintNeedle(painter, size, value);
    paintCap(painter, size);
}

namespace {

bool isText(const LayerItem& item)
{
    return item.kind == LayerItem::Kind::Labels;
}

} // namespace

bool GaugeRenderer::hasStaticText() const
{
    return std::any_of(m_look.staticOrder.begin(), m_look.staticOrder.end(), isText);
}

void GaugeRenderer::paintStatic(QPainter& painter, const QSizeF& size, StaticPart part) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return;
    const auto& order = m_look.staticOrder;
    const auto firstText = std::find_if(order.begin(), order.end(), isText);
    const auto begin = part == StaticPart::FromText ? firstText : order.begin();
    const auto end = part == StaticPart::BeneathText ? firstText : order.end();
    if (begin == end)
        return;
    painter.save();
    painter.setClipRect(g.bounds(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto it = begin; it != end; ++it) {
        const LayerItem& item = *it;
        switch (item.kind) {
        case LayerItem::Kind::Background:
            GaugeFace(m_look.backgrounds[item.index], g, hubRadius()).paint(painter);
            break;
        case LayerItem::Kind::Band:
            paintBand(painter, g, m_look.bands[item.index]);
            break;
        case LayerItem::Kind::Marks:
            paintMarks(painter, g, m_look.marks[item.index]);
            break;
        case LayerItem::Kind::Labels:
            paintLabels(painter, g, m_look.labels[item.index]);
            break;
        }
    }
    painter.restore();
}

QPainterPath GaugeRenderer::outline(const QSizeF& size, double inset) const
{
    const GaugeGeometry g = geometry(size);
    QPainterPath path;
    if (m_look.hasLayer && g.unit() > 0) {
        for (const BackgroundLook& background : m_look.backgrounds) {
            const QPainterPath edge = GaugeFace(background, g, hubRadius()).outline(inset / g.unit());
            path = path.isEmpty() ? edge : path.united(edge);
        }
    }
    if (path.isEmpty())
        path.addRect(g.bounds().adjusted(inset, inset, -inset, -inset));
    return path;
}

double GaugeRenderer::hubRadius() const
{
    double hub = 0;
    for (const PointerLook& cap : m_look.caps)
        hub = std::max(hub, cap.width / 2);
    for (const PointerLook& needle : m_look.needles)
        hub = std::max({hub, needle.length - needle.tipLength, needle.width / 2});
    return hub + look::kFanHubMargin;
}

// ---- Bands ---------------------------------------------------------------------------------

void GaugeRenderer::paintBand(QPainter& painter, const GaugeGeometry& g, const BandLook& band) const
{
    const double u = g.unit();
    const double a0 = g.angleOf(band.firstValue);
    const double a1 = g.angleOf(band.firstValue + band.valueSpan);
    const double span = a1 - a0;
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(span))));
    QPolygonF outer, inner;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double w = band.startWidth + (band.endWidth - band.startWidth) * t;
        const QPointF d = GaugeGeometry::direction(a0 + span * t);
        outer << g.centre() + d * ((band.radius + band.outsideShare * w) * u);
        inner.prepend(g.centre() + d * ((band.radius - band.insideShare * w) * u));
    }
    QPainterPath path;
    path.addPolygon(outer + inner);
    path.closeSubpath();

    QBrush brush;
    switch (band.fill.type) {
    case 3: {
        // Along the run: first colour at the first value, second at the last, around the centre.
        const QColor first = paint::transparentAs(band.fill.first, band.fill.second);
        const QColor second = paint::transparentAs(band.fill.second, band.fill.first);
        const double reach = std::min(std::abs(span) / 360.0, 1.0);
        // Qt's conical gradient runs counter-clockwise on the screen, ours clockwise.
        const bool clockwise = span >= 0;
        QConicalGradient cone(g.centre(), GaugeGeometry::qtAngle(clockwise ? a1 : a0));
        cone.setColorAt(0.0, clockwise ? second : first);
        cone.setColorAt(reach, clockwise ? first : second);
        cone.setColorAt(1.0, clockwise ? first : second);
        brush = cone;
        break;
    }
    case 1:
    case 7: {
        // Across the band, from its inner edge out.
        QRadialGradient radial(g.centre(), (band.radius + band.outsideShare * std::max(band.startWidth, band.endWidth)) * u);
        const double from = (band.radius - band.insideShare * std::max(band.startWidth, band.endWidth))
            / (band.radius + band.outsideShare * std::max(band.startWidth, band.endWidth));
        radial.setColorAt(std::clamp(from, 0.0, 1.0), band.fill.first);
        radial.setColorAt(1.0, band.fill.second);
        brush = radial;
        break;
    }
    default:
        brush = over(band.fill.first, band.fill.second);
        break;
    }

    painter.save();
    painter.setPen(Qt::NoPen);
    if (!band.baseLine)
        strokeOutline(painter, path, band.outline, u, OutlinePass::BeneathFill);
    painter.fillPath(path, brush);
    if (band.baseLine) {
        // The outline runs along the reference radius only: the scale's base line.
        QPainterPath line;
        const int n = std::max(2, static_cast<int>(std::ceil(std::abs(span))));
        for (int i = 0; i <= n; ++i) {
            const QPointF p = g.pointAt(a0 + span * i / n, band.radius);
            i == 0 ? line.moveTo(p) : line.lineTo(p);
        }
        QPen pen = outlinePen(painter, band.outline, u);
        pen.setCapStyle(Qt::FlatCap);
        painter.strokePath(line, pen);
    } else {
        strokeOutline(painter, path, band.outline, u, OutlinePass::OverFill);
    }
    painter.restore();
}

// ---- Marks ---------------------------------------------------------------------------------

double GaugeRenderer::marksOuterRadius() const
{
    double outer = 0;
    for (const MarksLook& m : m_look.marks) {
        if (!m.visible)
            continue;
        const double reach = m.placement == 1 ? m.radius + m.length : m.placement == 2 ? m.radius + m.length / 2 : m.radius;
        outer = std::max(outer, reach + m.outline.width / 2);
    }
    return outer;
}

std::vector<double> GaugeRenderer::markValues(const MarksLook& marks, const QSizeF& size) const
{
    const GaugeGeometry g = geometry(size);
    std::vector<double> values;
    const int majors = g.majorCount();
    if (majors < 1)
        return values;
    if (!marks.onSubdivisions) {
        for (int i = 0; i < majors; ++i) {
            if (!marks.includeEnds && (i == 0 || i == majors - 1))
                continue;
            values.push_back(g.majorValue(i));
        }
        return values;
    }
    if (majors < 2)
        return values;
    // The most subdivisions (a divisor of the stored count) whose marks keep their distance.
    const double stepAngle = std::abs(g.sweep()) / (majors - 1);
    const double outerPixels = (marks.placement == 1 ? marks.radius + marks.length : marks.radius) * g.unit();
    int n = 1;
    for (int candidate = marks.subdivisions; candidate > 1; --candidate) {
        if (marks.subdivisions % candidate != 0)
            continue;
        const double spacing = outerPixels * (stepAngle / candidate) * std::numbers::pi / 180.0;
        if (spacing >= marks.minimumSpacing) {
            n = candidate;
            break;
        }
    }
    for (int i = 0; i + 1 < majors; ++i) {
        const double from = g.majorValue(i), to = g.majorValue(i + 1);
        for (int k = 1; k < n; ++k)
            values.push_back(from + (to - from) * k / n);
    }
    return values;
}

void GaugeRenderer::paintMarks(QPainter& painter, const GaugeGeometry& g, const MarksLook& marks) const
{
    if (!marks.visible)
        return;
    const double u = g.unit();
    const double dpr = paint::devicePixelRatio(painter);
    const double inner = marks.placement == 1 ? marks.radius : marks.placement == 2 ? marks.radius - marks.length / 2
                                                                                    : marks.radius - marks.length;
    const double outer = inner + marks.length;
    const double width = marks.width * u;
    const bool hairline = width * dpr < 1.0;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, marks.antialiased);
    painter.setPen(Qt::NoPen);
    for (const double value : markValues(marks, g.bounds().size())) {
        const double angle = g.angleOf(value);
        QPointF from = g.pointAt(angle, inner), to = g.pointAt(angle, outer);
        const bool snap = marks.snapped && isAxisAligned(angle);
        if (hairline) {
            // A mark no wider than a device pixel is all outline: one sharp device-pixel line.
            if (snap && std::abs(from.x() - to.x()) < 1e-9) {
                from.setX(snapToCentre(from.x(), dpr));
                to.setX(from.x());
            } else if (snap) {
                from.setY(snapToCentre(from.y(), dpr));
                to.setY(from.y());
            }
            QPen pen(marks.outline.color.alpha() ? marks.outline.color : marks.fill.first, 1.0 / dpr);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(from, to);
            painter.setPen(Qt::NoPen);
            continue;
        }
        const QPointF side = GaugeGeometry::direction(angle + 90.0) * (width / 2);
        QPolygonF quad({from + side, to + side, to - side, from - side});
        if (snap) {
            // Horizontal or vertical marks get edges on device pixel boundaries.
            QRectF r = quad.boundingRect();
            if (r.width() < r.height()) {
                const double x0 = snapToBoundary(r.left(), dpr);
                r.setLeft(x0);
                r.setRight(std::max(x0 + 1.0 / dpr, snapToBoundary(r.right(), dpr)));
            } else {
                const double y0 = snapToBoundary(r.top(), dpr);
                r.setTop(y0);
                r.setBottom(std::max(y0 + 1.0 / dpr, snapToBoundary(r.bottom(), dpr)));
            }
            quad = QPolygonF(r);
        }
        QPainterPath path;
        path.addPolygon(quad);
        path.closeSubpath();
        QBrush brush;
        if (marks.fill.type == 7 || marks.fill.type == 3) {
            QLinearGradient along(from, to);
            along.setColorAt(0.0, marks.fill.first);
            along.setColorAt(1.0, marks.fill.second);
            brush = along;
        } else {
            brush = over(marks.fill.first, marks.fill.second);
        }
        strokeOutline(painter, path, marks.outline, u, OutlinePass::BeneathFill);
        painter.fillPath(path, brush);
        strokeOutline(painter, path, marks.outline, u, OutlinePass::OverFill);
    }
    painter.restore();
}

// ---- Labels --------------------------------------------------------------------------------

GaugeRenderer::LabelLayout GaugeRenderer::layoutLabels(const LabelsLook& labels, const GaugeGeometry& g,
                                                       double dpr) const
{
    LabelLayout layout;
    const double u = g.unit();
    const double inner = std::max(labels.innerRadius, marksOuterRadius()) * u;
    std::vector<double> values;
    for (int i = 0; i < g.majorCount(); ++i) {
        if ((i == 0 && !labels.showFirst) || (i == g.majorCount() - 1 && !labels.showLast))
            continue;
        values.push_back(g.majorValue(i));
    }

    layout.font.setFamilies({labels.family, QString::fromLatin1(look::kLabelFallbackFamily)});
    layout.font.setBold(labels.bold);
    layout.font.setHintingPreference(QFont::PreferVerticalHinting);
    layout.font.setStyleStrategy(QFont::PreferAntialias);

    // Small dials keep their labels legible where their neighbours leave room.
    double pixels = std::max(labels.textSize * u, std::min(look::kLabelLegiblePixels, labels.textSize * u * look::kLabelMostGrowth));
    while (true) {
        const int devicePixels = std::max(1, static_cast<int>(std::lround(pixels * dpr)));
        layout.font.setPixelSize(devicePixels);
        layout.pixelSize = devicePixels / dpr;
        layout.labels.clear();
        const QFontMetricsF fm(layout.font);
        for (const double value : values) {
            LabelPlacement label;
            label.value = value;
            label.text = QString::number(value, 'f', labels.decimals);
            const QRectF ink = fm.tightBoundingRect(label.text);
            label.inkCentre = ink.center();
            const double hw = ink.width() / dpr / 2, hh = ink.height() / dpr / 2;
            const QPointF d = GaugeGeometry::direction(g.angleOf(value));
            // The distance out along d at which the box's nearest point to the centre is inner.
            const auto nearest = [&](double t) {
                return std::hypot(std::max(std::abs(d.x() * t) - hw, 0.0), std::max(std::abs(d.y() * t) - hh, 0.0));
            };
            double lo = 0, hi = inner + hw + hh + 1;
            for (int i = 0; i < 48; ++i) {
                const double mid = (lo + hi) / 2;
                (nearest(mid) < inner ? lo : hi) = mid;
            }
            const QPointF c = g.centre() + d * hi;
            label.box = QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh);
            layout.labels.push_back(label);
        }
        const double gap = labels.minimumGap * layout.pixelSize;
        bool crowded = false;
        for (size_t i = 0; i < layout.labels.size() && !crowded; ++i)
            for (size_t j = i + 1; j < layout.labels.size() && !crowded; ++j)
                crowded = layout.labels[i].box.adjusted(-gap, -gap, gap, gap).intersects(layout.labels[j].box);
        if (!crowded || pixels * look::kLabelShrinkStep < look::kLabelMinimumPixels)
            break;
        pixels *= look::kLabelShrinkStep;
    }
    return layout;
}

std::vector<LabelPlacement> GaugeRenderer::labelPlacements(const QSizeF& size, double dpr) const
{
    std::vector<LabelPlacement> all;
    const GaugeGeometry g = geometry(size);
    for (const LabelsLook& labels : m_look.labels) {
        auto layout = layoutLabels(labels, g, dpr);
        all.insert(all.end(), layout.labels.begin(), layout.labels.end());
    }
    return all;
}

void GaugeRenderer::paintLabels(QPainter& painter, const GaugeGeometry& g, const LabelsLook& labels) const
{
    const double dpr = paint::devicePixelRatio(painter);
    const LabelLayout layout = layoutLabels(labels, g, dpr);
    painter.save();
    painter.setFont(layout.font);
    painter.setPen(labels.color);
    for (const LabelPlacement& label : layout.labels) {
        painter.save();
        painter.translate(label.box.center());
        if (labels.turn != 0)
            painter.rotate(labels.turn);
        // Text is set in device pixels so that glyphs are rasterised at their own size.
        painter.scale(1.0 / dpr, 1.0 / dpr);
        painter.drawText(-label.inkCentre, label.text);
        painter.restore();
    }
    painter.restore();
}

// ---- Needle and cap ------------------------------------------------------------------------

namespace {

// The pointer's outline in its own frame: pivot at the origin, pointing along +y.
QPainterPath pointerPath(const PointerLook& p, double unit)
{
    const double w = p.width * unit;
    const double tip = p.tipLength * unit;
    const double tail = std::max(p.length - p.tipLength, 0.0) * unit;
    QPainterPath path;
    switch (p.shape) {
    case 0:
        path.addEllipse(QPointF(0, 0), w / 2, w / 2);
        break;
    case 1:
        path.addRect(QRectF(-w / 2, -tail, w, tip + tail));
        break;
    default: {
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

QBrush pointerBrush(const PointerLook& p, const QRectF& frame, double opacity)
{
    const QColor first = paint::withAlpha(p.fill.first, opacity);
    const QColor second = paint::withAlpha(p.fill.second, opacity);
    switch (p.fill.type) {
    case 1: {
        // Lit across: the flank toward rising values in the first colour, the other in the second.
        QLinearGradient across(QPointF(frame.left(), 0), QPointF(frame.right(), 0));
        const double s = look::kNeedleFacetSplit, soft = look::kNeedleFacetSoftness;
        across.setColorAt(0.0, first);
        across.setColorAt(s - soft, first);
        across.setColorAt(s + soft, second);
        across.setColorAt(1.0, second);
        return across;
    }
    case 3:
    case 7: {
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
        if (!p.shadow || p.shadowColor.alpha() == 0)
            return;
        painter.fillPath(path, p.shadowColor);
        const double soft = std::hypot(p.shadowOffset.x(), p.shadowOffset.y()) * unit * look::kShadowSoftness;
        if (soft > 0)
            painter.strokePath(path, QPen(paint::withAlpha(p.shadowColor, 0.5), soft));
        return;
    }
    strokeOutline(painter, path, p.outline, unit, OutlinePass::BeneathFill, p.outlineOpacity);
    painter.fillPath(path, pointerBrush(p, path.boundingRect(), p.fillOpacity));
    strokeOutline(painter, path, p.outline, unit, OutlinePass::OverFill, p.outlineOpacity);
}

void GaugeRenderer::paintPointer(QPainter& painter, const GaugeGeometry& g, const PointerLook& p, double angle) const
{
    for (const NeedlePart part : {NeedlePart::Shadow, NeedlePart::Body}) {
        painter.save();
        painter.translate(g.centre() + (part == NeedlePart::Shadow ? p.shadowOffset * g.unit() : QPointF()));
        painter.rotate(angle);
        paintPointerPart(painter, p, g.unit(), part);
        painter.restore();
    }
}

QRectF GaugeRenderer::needleFrame(const QSizeF& size) const
{
    const double u = geometry(size).unit();
    QRectF frame;
    for (const PointerLook& p : m_look.needles) {
        const double soft = p.shadow ? std::hypot(p.shadowOffset.x(), p.shadowOffset.y()) * u * look::kShadowSoftness : 0.0;
        const double margin = std::max({p.outline.width * u, 1.0, soft}) + 1.0;
        frame |= pointerPath(p, u).boundingRect().adjusted(-margin, -margin, margin, margin);
    }
    return frame;
}

QPointF GaugeRenderer::needleShadowOffset(const QSizeF& size) const
{
    for (const PointerLook& p : m_look.needles) {
        if (p.shadow)
            return p.shadowOffset * geometry(size).unit();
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
    if (cap.shadow && cap.shadowColor.alpha()) {
        const QPointF s = c + cap.shadowOffset * u;
        const double soft = std::hypot(cap.shadowOffset.x(), cap.shadowOffset.y()) * u * look::kShadowSoftness;
        painter.setBrush(paint::withAlpha(cap.shadowColor, 0.5));
        painter.drawEllipse(s, r + soft, r + soft);
        painter.setBrush(cap.shadowColor);
        painter.drawEllipse(s, r, r);
    }
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    strokeOutline(painter, disc, cap.outline, u, OutlinePass::BeneathFill, cap.outlineOpacity);
    const QColor first = paint::withAlpha(cap.fill.first, cap.fillOpacity);
    const QColor second = paint::withAlpha(cap.fill.second, cap.fillOpacity);
    QBrush body;
    if (cap.fill.type == 1) {
        QLinearGradient lit(c - QPointF(r, r) * 0.7071, c + QPointF(r, r) * 0.7071);
        lit.setColorAt(0.0, first);
        lit.setColorAt(1.0, second);
        body = lit;
    } else if (cap.fill.type == 3 || cap.fill.type == 7) {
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
    ring.setColorAt(1.0, paint::withAlpha(paint::mix(second, paint::kBlack, 0.35), cap.fillOpacity));
    painter.setBrush(ring);
    painter.drawEllipse(c, r, r);
    QRadialGradient spot(c - QPointF(r, r) * 0.35, r * 0.75);
    spot.setColorAt(0.0, paint::withAlpha(paint::kWhite, look::kCapDomeHighlight * cap.fillOpacity));
    spot.setColorAt(1.0, paint::withAlpha(paint::kWhite, 0.0));
    painter.setBrush(spot);
    painter.drawEllipse(c, r, r);
    painter.setBrush(Qt::NoBrush);
    strokeOutline(painter, disc, cap.outline, u, OutlinePass::OverFill, cap.outlineOpacity);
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
        const double r = cap.width / 2 * u + std::max(cap.outline.width * u, 1.0);
        QRectF disc(g.centre() - QPointF(r, r), QSizeF(2 * r, 2 * r));
        bounds |= disc;
        if (cap.shadow) {
            const double soft = std::hypot(cap.shadowOffset.x(), cap.shadowOffset.y()) * u * look::kShadowSoftness;
            bounds |= disc.translated(cap.shadowOffset * u).adjusted(-soft, -soft, soft, soft);
        }
    }
    return bounds.adjusted(-1, -1, 1, 1).intersected(g.bounds());
}

} // namespace gaugectl
