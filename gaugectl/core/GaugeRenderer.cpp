#include "gaugectl/core/GaugeRenderer.h"

#include "gaugectl/core/GaugeFace.h"
#include "gaugectl/core/Painting.h"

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

// leastWidth, in logical pixels, is the renderer's floor for the drawn width where it sets one.
QPen outlinePen(const QPainter& painter, const OutlineLook& outline, double unit, double opacity = 1.0,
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
void strokeOutline(QPainter& painter, const QPainterPath& path, const OutlineLook& outline, double unit,
                   OutlinePass pass, double opacity = 1.0, double leastWidth = 0.0)
{
    const bool beneath = outline.style == OutlineStyle::Keyline;
    if (beneath != (pass == OutlinePass::BeneathFill) || outline.color.alpha() == 0)
        return;
    painter.strokePath(path, outlinePen(painter, outline, unit, opacity, leastWidth));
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

QColor GaugeRenderer::focusColour() const
{
    for (const LabelsLook& labels : m_look.labels) {
        if (labels.color.alpha() != 0)
            return labels.color;
    }
    for (const MarksLook& marks : m_look.marks) {
        if (marks.outline.color.alpha() != 0)
            return marks.outline.color;
    }
    return paint::kBlack;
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
    // A band that runs round more than once is drawn once round.
    const double span = std::clamp(g.angleOf(band.firstValue + band.valueSpan) - a0, -360.0, 360.0);
    if (!std::isfinite(a0) || !std::isfinite(span))
        return;
    const double a1 = a0 + span;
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

    // A band fades in no further than from kBandLeastOpacity of its stronger end, so that it shows
    // over its whole span; a band without any fill shows no outline either.
    const double strongest = std::max<double>(band.fill.first.alphaF(), band.fill.second.alphaF());
    if (strongest <= 0)
        return;
    const auto shown = [&](const QColor& c, const QColor& other) {
        QColor out = paint::transparentAs(c, other);
        out.setAlphaF(static_cast<float>(std::max<double>(out.alphaF(), strongest * look::kBandLeastOpacity)));
        return out;
    };
    QBrush brush;
    switch (band.fill.type) {
    case FillType::AlongRun: {
        // Along the run: first colour at the first value, second at the last, around the centre.
        const QColor first = shown(band.fill.first, band.fill.second);
        const QColor second = shown(band.fill.second, band.fill.first);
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
    case FillType::LitAcross:
    case FillType::AlongLength: {
        // Across the band, from its inner edge out.
        QRadialGradient radial(g.centre(), (band.radius + band.outsideShare * std::max(band.startWidth, band.endWidth)) * u);
        const double from = (band.radius - band.insideShare * std::max(band.startWidth, band.endWidth))
            / (band.radius + band.outsideShare * std::max(band.startWidth, band.endWidth));
        radial.setColorAt(std::clamp(from, 0.0, 1.0), shown(band.fill.first, band.fill.second));
        radial.setColorAt(1.0, shown(band.fill.second, band.fill.first));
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
        const double reach = m.placement == MarkPlacement::Outward   ? m.radius + m.length
            : m.placement == MarkPlacement::Centred                   ? m.radius + m.length / 2
                                                                      : m.radius;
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
    const double outerPixels = (marks.placement == MarkPlacement::Outward ? marks.radius + marks.length : marks.radius) * g.unit();
    int n = 1;
    for (int candidate = marks.subdivisions; candidate > 1; --candidate) {
        if (marks.subdivisions % candidate != 0)
            continue;
        // Marks closer than a pixel would only smear into one another.
        const double spacing = outerPixels * (stepAngle / candidate) * std::numbers::pi / 180.0;
        if (spacing >= std::max(marks.minimumSpacing, 1.0)) {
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
    // No mark is shorter than kMarkShortestDevice device pixels: a shorter one reads as a dot.
    // It grows from the end that stands on its radius.
    const double length = std::max(marks.length, look::kMarkShortestDevice / dpr / u);
    const double width = marks.width * u;
    const bool hairline = width * dpr < 1.0;
    // A keyline shows at least a device pixel beyond the mark's fill; the fill gives way to it at
    // the end that stands on the radius, so that the mark still ends there.
    const double keyline = marks.outline.style == OutlineStyle::Keyline && !hairline ? 2.0 / dpr : 0.0;
    const double giveWay = std::max(keyline - marks.outline.width * u, 0.0) / 2 / u;
    const double inner = marks.placement == MarkPlacement::Outward ? marks.radius + giveWay
        : marks.placement == MarkPlacement::Centred                ? marks.radius - length / 2
                                                                   : marks.radius - length;
    const double outer = marks.placement == MarkPlacement::Inward ? marks.radius - giveWay : inner + length;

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
        if (marks.fill.type == FillType::AlongLength || marks.fill.type == FillType::AlongRun) {
            QLinearGradient along(from, to);
            along.setColorAt(0.0, marks.fill.first);
            along.setColorAt(1.0, marks.fill.second);
            brush = along;
        } else {
            brush = over(marks.fill.first, marks.fill.second);
        }
        strokeOutline(painter, path, marks.outline, u, OutlinePass::BeneathFill, 1.0, keyline);
        painter.fillPath(path, brush);
        strokeOutline(painter, path, marks.outline, u, OutlinePass::OverFill, 1.0, keyline);
    }
    painter.restore();
}

// ---- Labels --------------------------------------------------------------------------------

double GaugeRenderer::bandsOuterRadius() const
{
    double outer = 0;
    for (const BandLook& b : m_look.bands) {
        if (!b.scaleBackground)
            outer = std::max(outer, b.radius + b.outsideShare * std::max(b.startWidth, b.endWidth) + b.outline.width / 2);
    }
    return outer;
}

double GaugeRenderer::faceClearRadius() const
{
    // Every style keeps its rim within kRimLimit times the rim width of the dial's edge.
    double clear = look::kDialRadius;
    for (const BackgroundLook& b : m_look.backgrounds)
        clear = std::min(clear, look::kDialRadius - (b.hasRim ? b.rimWidth * look::kRimLimit : b.outline.width));
    return clear;
}

namespace {

// A text as the raster engine draws it at one pixel size: its coverage, where that image's top
// left lies from the text's origin, and the device pixels its ink covers by at least
// kLabelInkCoverage, from the origin. Font metrics give the outline's extent, which antialiasing
// passes; the labels' clearance is counted in drawn pixels, so labels are measured as drawn and
// drawn as measured. Every gauge asks for the same few texts, so they are kept; gauges lay out
// their labels on several threads.
struct DrawnText {
    QImage coverage;   // Format_Alpha8
    QPoint offset;
    QRect ink;
};

DrawnText drawnText(const QFont& font, const QString& text)
{
    // Enough for the labels of many gauges at a few sizes; past it the texts are measured afresh.
    constexpr size_t kMostKnown = 4096;
    static std::mutex mutex;
    static std::map<std::pair<QString, QString>, DrawnText> known;
    const auto key = std::make_pair(font.key(), text);
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.find(key); it != known.end())
            return it->second;
    }
    DrawnText drawn;
    const QRect outline = QFontMetrics(font).boundingRect(text).adjusted(-2, -2, 2, 2);
    drawn.offset = outline.topLeft();
    drawn.coverage = QImage(outline.size(), QImage::Format_Alpha8);
    drawn.coverage.fill(0);
    {
        QPainter painter(&drawn.coverage);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(-outline.topLeft(), text);
    }
    int left = outline.width(), top = outline.height(), right = -1, bottom = -1;
    for (int y = 0; y < outline.height(); ++y) {
        const uchar* row = drawn.coverage.constScanLine(y);
        for (int x = 0; x < outline.width(); ++x) {
            if (row[x] >= look::kLabelInkCoverage) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right >= 0)
        drawn.ink = QRect(QPoint(left, top), QPoint(right, bottom)).translated(drawn.offset);
    const std::lock_guard lock(mutex);
    if (known.size() >= kMostKnown)
        known.clear();
    return known.emplace(key, std::move(drawn)).first->second;
}

// Points every half logical pixel along a polygon's edges.
void sampleEdges(const QPolygonF& polygon, std::vector<QPointF>& out)
{
    for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
        const QPointF a = polygon[i], b = polygon[i + 1];
        const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) * 2)));
        for (int k = 0; k < n; ++k)
            out.push_back(a + (b - a) * (static_cast<double>(k) / n));
    }
}

// The most steps of the scale's outline; at a dial of ordinary size it takes one a half pixel.
constexpr int kMostArcSteps = 4096;

// Where a scale label may stand: on the face, inside its rim, and off the scale, the sector that
// the marks and bands fill out to their outer edge; both in logical pixels.
class LabelRoom {
public:
    // The marks at the scale's ends reach past its angles by endReach, half their width.
    LabelRoom(const QPainterPath& face, const GaugeGeometry& g, double scaleRadius, double endReach)
        : m_face(face.toFillPolygon())
        , m_centre(g.centre())
        , m_scaleRadius(scaleRadius)
    {
        QPainterPath scale;
        scale.moveTo(g.centre());
        const double beyond = scaleRadius > 0 ? std::asin(std::min(1.0, endReach / scaleRadius)) * 180.0 / std::numbers::pi : 0.0;
        const double a0 = std::min(g.startAngle(), g.startAngle() + g.sweep()) - beyond;
        const double span = std::min(std::abs(g.sweep()) + 2 * beyond, 360.0);
        const int steps = std::clamp(static_cast<int>(std::ceil(span * std::numbers::pi / 180.0 * scaleRadius * 2)), 2, kMostArcSteps);
        for (int i = 0; i <= steps; ++i)
            scale.lineTo(g.centre() + GaugeGeometry::direction(a0 + span * i / steps) * scaleRadius);
        scale.closeSubpath();
        // Edges far outside the control bound no label that can be seen; sampled there, a huge
        // dial would cost points by the million.
        const QRectF b = g.bounds();
        const double margin = std::max(b.width(), b.height());
        const QRectF near = b.adjusted(-margin, -margin, margin, margin);
        const auto nearPart = [&](const QPolygonF& p) { return near.contains(p.boundingRect()) ? p : p.intersected(QPolygonF(near)); };
        sampleEdges(nearPart(m_face), m_faceEdge);
        sampleEdges(nearPart(scale.toFillPolygon()), m_scaleEdge);
    }

    // The edges' points within reach of the ray from the centre along d: all that a box
    // centred on the ray, no further than reach from it anywhere, can come near; and where the
    // ray leaves the face (the faces are star-shaped about the pivot, so it leaves once).
    struct Lane {
        QPointF d;
        double exit = 0;
        std::vector<QPointF> scaleEdge;
        std::vector<QPointF> faceEdge;
    };
    Lane lane(const QPointF& d, double reach) const
    {
        const double reach2 = reach * reach;
        const auto near = [&](const QPointF& p) {
            const QPointF v = p - m_centre;
            const double along = std::max(QPointF::dotProduct(v, d), 0.0);
            const QPointF off = v - d * along;
            return QPointF::dotProduct(off, off) <= reach2;
        };
        Lane lane;
        lane.d = d;
        std::copy_if(m_scaleEdge.begin(), m_scaleEdge.end(), std::back_inserter(lane.scaleEdge), near);
        std::copy_if(m_faceEdge.begin(), m_faceEdge.end(), std::back_inserter(lane.faceEdge), near);
        // The farthest crossing of the ray with the face's outline.
        for (qsizetype i = 0; i + 1 < m_face.size(); ++i) {
            const QPointF a = m_face[i] - m_centre, e = m_face[i + 1] - m_face[i];
            const double den = d.x() * e.y() - d.y() * e.x();
            if (std::abs(den) < 1e-12)
                continue;
            const double t = (a.x() * e.y() - a.y() * e.x()) / den;   // along the ray
            const double s = (a.x() * d.y() - a.y() * d.x()) / den;   // along the edge
            if (t > 0 && s >= 0 && s <= 1)
                lane.exit = std::max(lane.exit, t);
        }
        return lane;
    }

    // Whether a box centred within the scale's angles keeps clear of the scale's sector by at
    // least clear.
    bool offScale(const QRectF& box, double clear, const Lane& lane) const
    {
        const QPointF c = box.center() - m_centre;
        return QPointF::dotProduct(c, c) > m_scaleRadius * m_scaleRadius && apart(box, lane.scaleEdge, clear);
    }
    // Whether a box centred on the lane's ray (or within a pixel of it) lies on the face at
    // least clear inside its edge.
    bool onFace(const QRectF& box, double clear, const Lane& lane) const
    {
        return QPointF::dotProduct(box.center() - m_centre, lane.d) < lane.exit && apart(box, lane.faceEdge, clear);
    }

private:
    static bool apart(const QRectF& box, const std::vector<QPointF>& edge, double clear)
    {
        const QRectF near = box.adjusted(-clear, -clear, clear, clear);
        const double clear2 = clear * clear;
        for (const QPointF& p : edge) {
            if (!near.contains(p))
                continue;
            const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
            const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
            if (dx * dx + dy * dy < clear2)
                return false;
        }
        return true;
    }

    QPolygonF m_face;
    QPointF m_centre;
    double m_scaleRadius;
    std::vector<QPointF> m_faceEdge;
    std::vector<QPointF> m_scaleEdge;
};

// The least t in [lo, hi] at which ok(t) holds, for ok false below some t and true above.
template <typename F>
double firstTrue(const F& ok, double lo, double hi)
{
    for (int i = 0; i < 18; ++i) {
        const double mid = (lo + hi) / 2;
        (ok(mid) ? hi : lo) = mid;
    }
    return hi;
}

} // namespace

GaugeRenderer::LabelLayout GaugeRenderer::layoutLabels(const LabelsLook& labels, const GaugeGeometry& g,
                                                       double dpr) const
{
    LabelLayout layout;
    const double u = g.unit();
    // Face kept clear around every label's ink: toward the marks and bands inside, the rim outside
    // and the neighbouring labels.
    const double clear = look::kLabelClearLogical + look::kLabelClearDevice / dpr;
    // The rim's antialiased edge is the rim only where it covers more than half a pixel.
    const double rimClear = clear - 0.25 / dpr;
    const double scaleRadius = std::max(marksOuterRadius(), bandsOuterRadius()) * u;
    const QPainterPath face = m_look.backgrounds.empty()
        ? QPainterPath()
        : GaugeFace(m_look.backgrounds.front(), g, hubRadius()).shape(look::kDialRadius - faceClearRadius());
    double endReach = 0;
    for (const MarksLook& m : m_look.marks) {
        if (m.visible)
            endReach = std::max(endReach, (m.width + m.outline.width) / 2 * u);
    }
    const LabelRoom room(face.isEmpty() ? outline(g.bounds().size()) : face, g, scaleRadius, endReach);
    std::vector<LabelRoom::Lane> lanes;   // one for each label, in order
    std::vector<double> values;
    // No more labels than fit round the dial at the least size: where the major marks are more,
    // every few of them is labelled.
    const double most = std::max(2.0, std::floor(2 * std::numbers::pi * look::kDialRadius * u / look::kLabelMinimumPixels));
    const int every = std::max(1, static_cast<int>(std::ceil(g.majorCount() / most)));
    for (int i = 0; i < g.majorCount(); i += every) {
        if ((i == 0 && !labels.showFirst) || (i == g.majorCount() - 1 && !labels.showLast))
            continue;
        values.push_back(g.majorValue(i));
    }

    layout.font.setFamilies({labels.family, QString::fromLatin1(look::kLabelFallbackFamily)});
    layout.font.setBold(labels.bold);
    layout.font.setHintingPreference(QFont::PreferFullHinting);
    layout.font.setStyleStrategy(QFont::PreferAntialias);

    // Small dials keep their labels legible where their neighbours leave room.
    // Text taller than a share of the control cannot stand beside its scale.
    const double largest = std::min(g.bounds().width(), g.bounds().height()) * look::kLabelLargestShare;
    double pixels = std::min(largest, std::max(labels.textSize * u, std::min(look::kLabelLegiblePixels, labels.textSize * u * look::kLabelMostGrowth)));
    if (!(pixels > 0) || values.empty())
        return layout;
    const double smallest = std::min(pixels, look::kLabelMinimumPixels);
    for (int tries = 1;; ++tries) {
        // The smallest size is tried last, and after kLabelMostSizes tries at the latest.
        const bool last = pixels * look::kLabelShrinkStep < smallest || tries >= look::kLabelMostSizes;
        if (tries >= look::kLabelMostSizes)
            pixels = smallest;
        const int devicePixels = std::max(1, static_cast<int>(std::lround(pixels * dpr)));
        layout.font.setPixelSize(devicePixels);
        layout.pixelSize = devicePixels / dpr;
        layout.labels.clear();
        bool fits = true;
        for (const double value : values) {
            LabelPlacement label;
            label.value = value;
            label.text = QString::number(value, 'f', labels.decimals);
            const QRect ink = drawnText(layout.font, label.text).ink;
            const QRectF inkBox(QPointF(ink.topLeft()), QSizeF(ink.width(), ink.height()));   // pixel edges
            label.inkCentre = inkBox.center();
            const double hw = inkBox.width() / dpr / 2, hh = inkBox.height() / dpr / 2;
            const QPointF d = GaugeGeometry::direction(g.angleOf(value));
            const auto boxAt = [&](const QPointF& c) { return QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh); };
            // The text only shrinks from one try to the next, so the first try's lane serves all.
            const size_t index = layout.labels.size();
            if (lanes.size() <= index)
                lanes.push_back(room.lane(d, std::hypot(hw, hh) + clear + 1.0));
            const LabelRoom::Lane& lane = lanes[index];
            const auto offScale = [&](double t) { return room.offScale(boxAt(g.centre() + d * t), clear, lane); };
            const auto onFace = [&](double t) { return room.onFace(boxAt(g.centre() + d * t), rimClear, lane); };
            // The box's nearest point to the centre, with the box's centre at t along d.
            const auto nearest = [&](double t) {
                return std::hypot(std::max(std::abs(d.x() * t) - hw, 0.0), std::max(std::abs(d.y() * t) - hh, 0.0));
            };
            const double reach = (look::kDialRadius + labels.innerRadius) * u + hw + hh;
            const double from = firstTrue(offScale, scaleRadius, std::max(reach, scaleRadius));
            const double to = firstTrue([&](double t) { return !onFace(t); }, from, std::max(from, lane.exit)) - 1e-6;
            // The label's inner edge stands at its radius where the room between the scale and the
            // rim allows, and moves toward the middle of that room where it does not; a label that
            // does not fit at all stands in the middle.
            const double stored = firstTrue([&](double t) { return nearest(t) >= labels.innerRadius * u; }, 0.0, reach);
            const bool roomy = from <= to && onFace(from);
            const double t = roomy ? std::clamp(stored, from, to) : (from + to) / 2;
            // The text starts on a whole device pixel, where its ink is what was measured: of the
            // four nearest such places, the closest one that keeps the room.
            const QPointF ideal = (g.centre() + d * t) * dpr - label.inkCentre;
            QPointF origin(std::round(ideal.x()), std::round(ideal.y()));
            bool placed = false;
            double best = 0;
            for (const double x : {std::floor(ideal.x()), std::ceil(ideal.x())}) {
                for (const double y : {std::floor(ideal.y()), std::ceil(ideal.y())}) {
                    const QRectF box = boxAt((QPointF(x, y) + label.inkCentre) / dpr);
                    const double miss = std::hypot(x - ideal.x(), y - ideal.y());
                    if (room.offScale(box, clear, lane) && room.onFace(box, rimClear, lane) && (!placed || miss < best)) {
                        origin = QPointF(x, y);
                        best = miss;
                        placed = true;
                    }
                }
            }
            if (!placed && last) {
                // No place keeps the whole margin even at the smallest size: the one that keeps
                // the most, toward the scale and the rim alike, anywhere along the ray.
                const auto margin = [&](const QRectF& box) {
                    double lo = -1, hi = clear;
                    for (int i = 0; i < 12; ++i) {
                        const double mid = (lo + hi) / 2, m = std::max(mid, 0.0);
                        (room.offScale(box, m, lane) && room.onFace(box, std::max(m - 0.25 / dpr, 0.0), lane) ? lo : hi) = mid;
                    }
                    return lo;
                };
                double most = -1;
                const double near = scaleRadius, far = std::max(scaleRadius, lane.exit);
                constexpr int kSteps = 48;
                for (int k = 0; k <= kSteps; ++k) {
                    const QPointF at = (g.centre() + d * (near + (far - near) * k / kSteps)) * dpr - label.inkCentre;
                    for (const double x : {std::floor(at.x()), std::ceil(at.x())}) {
                        for (const double y : {std::floor(at.y()), std::ceil(at.y())}) {
                            const double m = margin(boxAt((QPointF(x, y) + label.inkCentre) / dpr));
                            if (m > most) {
                                most = m;
                                origin = QPointF(x, y);
                            }
                        }
                    }
                }
            }
            fits = fits && placed;
            label.roomy = placed;
            // A label without room means smaller text for all: the rest need not be laid out
            // at this size, unless this is the smallest.
            if (!fits && !last)
                break;
            const QPointF c = (origin + label.inkCentre) / dpr;
            label.box = QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh);
            layout.labels.push_back(label);
        }
        const double gap = std::max(labels.minimumGap * layout.pixelSize, clear);
        bool crowded = false;
        for (size_t i = 0; i < layout.labels.size() && !crowded; ++i)
            for (size_t j = i + 1; j < layout.labels.size() && !crowded; ++j)
                crowded = layout.labels[i].box.adjusted(-gap, -gap, gap, gap).intersects(layout.labels[j].box);
        if ((fits && !crowded) || last)
            break;
        // On to the next size that is another whole number of device pixels.
        do
            pixels *= look::kLabelShrinkStep;
        while (std::lround(pixels * dpr) == devicePixels && pixels * look::kLabelShrinkStep >= smallest);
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
    // On the raster engine upright labels are laid down as they were measured, on whole device
    // pixels; other devices (SVG) and turned labels get the text itself.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    for (const LabelPlacement& label : layout.labels) {
        const QPointF origin = label.box.center() * dpr - label.inkCentre;
        if (raster && labels.turn == 0) {
            const DrawnText& drawn = drawnText(layout.font, label.text);
            QImage ink(drawn.coverage.size(), QImage::Format_ARGB32_Premultiplied);
            ink.fill(labels.color);
            {
                QPainter tint(&ink);
                tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                tint.drawImage(0, 0, drawn.coverage);
            }
            ink.setDevicePixelRatio(dpr);
            const QPointF at(std::round(origin.x()) + drawn.offset.x(), std::round(origin.y()) + drawn.offset.y());
            painter.drawImage(at / dpr, ink);
            continue;
        }
        painter.save();
        // Text is set in device pixels so that glyphs are rasterised at their own size.
        painter.translate(label.box.center());
        if (labels.turn != 0)
            painter.rotate(labels.turn);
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
    OutlineLook edge = p.outline;
    if (edge.color.alpha() == 0)
        return edge;
    const QColor& darker = p.fill.first.lightnessF() <= p.fill.second.lightnessF() ? p.fill.first : p.fill.second;
    QColor ink = edge.color;
    ink.setAlpha(255);
    edge.color = paint::mix(darker, ink, look::kNeedleEdgeShade);
    return edge;
}

QBrush pointerBrush(const PointerLook& p, const QRectF& frame, double opacity)
{
    const QColor first = paint::withAlpha(p.fill.first, opacity);
    const QColor second = paint::withAlpha(p.fill.second, opacity);
    switch (p.fill.type) {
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
        if (!p.shadow || p.shadowColor.alpha() == 0)
            return;
        painter.fillPath(path, p.shadowColor);
        const double soft = std::hypot(p.shadowOffset.x(), p.shadowOffset.y()) * unit * look::kShadowSoftness;
        if (soft > 0)
            painter.strokePath(path, QPen(paint::withAlpha(p.shadowColor, 0.5), soft));
        return;
    }
    const OutlineLook edge = needleEdge(p);
    const double least = look::kNeedleEdgeDevice / paint::devicePixelRatio(painter);
    strokeOutline(painter, path, edge, unit, OutlinePass::BeneathFill, p.outlineOpacity, least);
    painter.fillPath(path, pointerBrush(p, path.boundingRect(), p.fillOpacity));
    strokeOutline(painter, path, edge, unit, OutlinePass::OverFill, p.outlineOpacity, least);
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
        const double soft = p.shadow ? std::hypot(p.shadowOffset.x(), p.shadowOffset.y()) * u * look::kShadowSoftness : 0.0;
        const double margin = std::max({p.outline.width * u, 1.0, soft}) + 1.0;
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
    if (cap.fill.type == FillType::LitAcross) {
        QLinearGradient lit(c - QPointF(r, r) * 0.7071, c + QPointF(r, r) * 0.7071);
        lit.setColorAt(0.0, first);
        lit.setColorAt(1.0, second);
        body = lit;
    } else if (cap.fill.type == FillType::AlongRun || cap.fill.type == FillType::AlongLength) {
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
