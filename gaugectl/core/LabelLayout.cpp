// The renderer's scale labels: where each label stands, measured as drawn, and drawing them.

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

// ---- Labels --------------------------------------------------------------------------------

double GaugeRenderer::bandsOuterRadius() const
{
    double outer = 0;
    for (const BandLook& b : m_look.bands) {
        if (!b.scaleBackground)
            outer = std::max(outer, b.radius + b.outsideShare() * std::max(b.startWidth, b.endWidth) + b.outline.width / 2);
    }
    return outer;
}

double GaugeRenderer::faceClearRadius() const
{
    // Every style keeps its rim within kRimLimit times the rim width of the dial's edge.
    double clear = look::kDialRadius;
    for (const BackgroundLook& b : m_look.backgrounds)
        clear = std::min(clear, look::kDialRadius - (b.rimDrawn ? b.rimWidth * look::kRimLimit : b.outline.width));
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

    layout.font.setFamilies({labels.family(), QString::fromLatin1(look::kLabelFallbackFamily)});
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
        const double gap = std::max(labels.minimumGap() * layout.pixelSize, clear);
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
    painter.setPen(labels.color());
    // On the raster engine upright labels are laid down as they were measured, on whole device
    // pixels; other devices (SVG) and turned labels get the text itself.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    for (const LabelPlacement& label : layout.labels) {
        const QPointF origin = label.box.center() * dpr - label.inkCentre;
        if (raster && labels.turn == 0) {
            const DrawnText& drawn = drawnText(layout.font, label.text);
            QImage ink(drawn.coverage.size(), QImage::Format_ARGB32_Premultiplied);
            ink.fill(labels.color());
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

} // namespace gaugectl
