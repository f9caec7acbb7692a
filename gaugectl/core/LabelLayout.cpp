// The scale labels: where each label stands, measured as drawn, and drawing them.

#include "gaugectl/core/LabelLayout.h"

#include "gaugectl/core/LookTuning.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <utility>

namespace gaugectl {

// ---- Texts as drawn ------------------------------------------------------------------------

// Font metrics give the outline's extent, which antialiasing passes; the labels' clearance is
// counted in drawn pixels, so labels are measured as drawn and drawn as measured. Every gauge asks
// for the same few texts, so they are kept for the whole process; gauges lay out their labels on
// several threads.
class LabelLayout::TextCache {
public:
    DrawnText find(const QFont& font, const QString& text);

private:
    // Enough for the labels of many gauges at a few sizes; past it the texts are measured afresh.
    static constexpr size_t kMostKnown = 4096;
    std::mutex m_mutex;
    std::map<std::pair<QString, QString>, DrawnText> m_known;
};

LabelLayout::DrawnText LabelLayout::TextCache::find(const QFont& font, const QString& text)
{
    const auto key = std::make_pair(font.key(), text);
    {
        const std::lock_guard lock(m_mutex);
        if (const auto it = m_known.find(key); it != m_known.end())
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
    // One pass finds each row's first and last inked pixel; the ink's box and its rows follow.
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(outline.height()), { outline.width(), -1 });
    int left = outline.width(), top = outline.height(), right = -1, bottom = -1;
    for (int y = 0; y < outline.height(); ++y) {
        const uchar* row = drawn.coverage.constScanLine(y);
        auto& [first, last] = spans[static_cast<size_t>(y)];
        for (int x = 0; x < outline.width(); ++x) {
            if (row[x] >= look::kLabelInkCoverage) {
                first = std::min(first, x);
                last = x;
            }
        }
        if (last >= 0) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right >= 0) {
        drawn.ink = QRect(QPoint(left, top), QPoint(right, bottom)).translated(drawn.offset);
        // Each row from the ink's left edge; a row without ink runs from past its right to -1.
        for (int y = top; y <= bottom; ++y) {
            const auto [first, last] = spans[static_cast<size_t>(y)];
            drawn.rows.emplace_back(last >= 0 ? first - left : right - left + 1, last >= 0 ? last - left : -1);
        }
    }
    const std::lock_guard lock(m_mutex);
    if (m_known.size() >= kMostKnown)
        m_known.clear();
    return m_known.emplace(key, std::move(drawn)).first->second;
}

LabelLayout::DrawnText LabelLayout::drawnText(const QFont& font, const QString& text)
{
    static TextCache texts;
    return texts.find(font, text);
}

// ---- Room ----------------------------------------------------------------------------------

namespace {

// The square of the distance from a point to a box, 0 inside it: straight, or where square, the
// larger of the distances across and down, as whole pixels of face between them count it.
double distance2(const QRectF& box, const QPointF& p, bool square = false)
{
    const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
    const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
    return square ? std::max(dx, dy) * std::max(dx, dy) : dx * dx + dy * dy;
}

// A label's ink where it would stand: its box, and each row of pixels it covers as a box of its
// own, from the box's top left, all in logical pixels. The rows leave free the corners that round
// and slanted figures do not fill ("0", "7"), which is where a label on a diagonal meets the rim
// and the scale first.
struct InkShape {
    QRectF box;
    const std::vector<QRectF>* rows = nullptr;
    // Whether the face around the ink is kept square, as much on the diagonals as across and
    // down: where a label's corner meets a corner of a mark rather than the round scale.
    bool square = false;

    // Whether some row of the ink lies nearer to p than the root of distance2; the box where
    // the rows are not known.
    bool nearer(const QPointF& p, double distance2) const
    {
        if (!rows || rows->empty())
            return true;
        const QPointF at = p - box.topLeft();
        return std::any_of(rows->begin(), rows->end(), [&](const QRectF& row) { return gaugectl::distance2(row, at, square) < distance2; });
    }
};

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
        double reach = 0;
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
        lane.reach = reach;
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

    // Whether a label's ink, centred within the scale's angles, keeps clear of the scale's sector
    // by at least clear.
    bool offScale(const InkShape& ink, double clear, const Lane& lane) const
    {
        const QPointF c = ink.box.center() - m_centre;
        return QPointF::dotProduct(c, c) > m_scaleRadius * m_scaleRadius && apart(ink, lane.scaleEdge, clear);
    }
    // Whether a label's ink, centred on the lane's ray (or within a pixel of it), lies on the face
    // at least clear inside its edge.
    bool onFace(const InkShape& ink, double clear, const Lane& lane) const
    {
        return QPointF::dotProduct(ink.box.center() - m_centre, lane.d) < lane.exit && apart(ink, lane.faceEdge, clear);
    }

private:
    static bool apart(const InkShape& ink, const std::vector<QPointF>& edge, double clear)
    {
        const QRectF& box = ink.box;
        // Only points within the box grown by clear on every side can come nearer than clear.
        // The test runs for every point of the lane at every step of every search, so the grown
        // box's edges are worked out once, to the bit as QRectF::adjusted and QRectF::contains
        // would give them, and compared inline.
        const auto span = [](double from, double length) {
            return length < 0 ? std::make_pair(from + length, from) : std::make_pair(from, from + length);
        };
        const auto [left, right] = span(box.x() - clear, box.width() + clear + clear);
        const auto [top, bottom] = span(box.y() - clear, box.height() + clear + clear);
        if (left == right || top == bottom)
            return true;   // an empty rectangle contains no point
        const double clear2 = clear * clear;
        for (const QPointF& p : edge) {
            if (p.x() < left || p.x() > right || p.y() < top || p.y() > bottom)
                continue;
            if (distance2(box, p, ink.square) < clear2 && ink.nearer(p, clear2))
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

// How much face a place keeps toward the scale and the rim is found by kMarginHalvings halvings of
// [-1, clear]. Which way each halving went (a bit set where the place had room at the middle, the
// first halving highest) orders the margins as their values do: where two places first part, the
// one that had room ends above that middle and the other below it.
constexpr int kMarginHalvings = 12;

// The larger sizes tried for text that has room at its own size, at most.
constexpr int kMostGrowthSizes = 4;

// The rays tried past either end of the scale for a label at that end that has no room on its own.
constexpr int kEndTurns = 6;

} // namespace

// ---- Layout --------------------------------------------------------------------------------

LabelLayout::LabelLayout(const LabelsLook& labels, const GaugeGeometry& g, const Room& room, double devicePixelRatio)
    : m_dpr(devicePixelRatio)
    , m_color(labels.color())
    , m_turn(labels.turn)
{
    layOut(labels, g, room);
}

void LabelLayout::layOut(const LabelsLook& labels, const GaugeGeometry& g, const Room& scene)
{
    const double dpr = m_dpr;
    const double u = g.unit();
    // Face kept clear around every label's ink: toward the marks and bands inside, the rim outside
    // and the neighbouring labels.
    const double clear = look::kLabelClearLogical + look::kLabelClearDevice / dpr;
    // The rim's antialiased edge is the rim only where it covers more than half a pixel.
    const double rimClear = clear - 0.25 / dpr;
    const double scaleRadius = scene.scaleRadius;
    const LabelRoom room(scene.face, g, scaleRadius, scene.endReach);
    std::vector<LabelRoom::Lane> lanes;   // one for each label, in order
    std::map<size_t, std::vector<LabelRoom::Lane>> turnedLanes;   // the end labels' turned rays, by label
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

    m_font.setFamilies({labels.family(), QString::fromLatin1(look::kLabelFallbackFamily)});
    m_font.setBold(labels.bold);
    m_font.setHintingPreference(QFont::PreferFullHinting);
    m_font.setStyleStrategy(QFont::PreferAntialias);

    // Small dials keep their labels legible where their neighbours leave room.
    // Text taller than a share of the control cannot stand beside its scale.
    const double largest = std::min(g.bounds().width(), g.bounds().height()) * look::kLabelLargestShare;
    double pixels = std::min(largest, std::max(labels.textSize * u, std::min(look::kLabelLegiblePixels, labels.textSize * u * look::kLabelMostGrowth)));
    if (!(pixels > 0) || values.empty())
        return;
    const double smallest = std::min(pixels, look::kLabelMinimumPixels);
    // Lays every label out at one size; whether each has room and none crowds another. The last
    // size places a label without room where it keeps the most.
    const auto layOutAt = [&](int devicePixels, bool last) {
        m_font.setPixelSize(devicePixels);
        m_pixelSize = devicePixels / dpr;
        m_labels.clear();
        bool fits = true;
        for (const double value : values) {
            LabelPlacement label;
            label.value = value;
            label.text = labels.text.format(value, static_cast<int>(labels.decimals));
            const DrawnText drawn = drawnText(m_font, label.text);
            const QRect ink = drawn.ink;
            std::vector<QRectF> rows;
            rows.reserve(drawn.rows.size());
            for (size_t y = 0; y < drawn.rows.size(); ++y) {
                const auto [left, right] = drawn.rows[y];
                if (left <= right)
                    rows.emplace_back(left / dpr, static_cast<double>(y) / dpr, (right + 1 - left) / dpr, 1 / dpr);
            }
            const QRectF inkBox(QPointF(ink.topLeft()), QSizeF(ink.width(), ink.height()));   // pixel edges
            label.inkCentre = inkBox.center();
            const double hw = inkBox.width() / dpr / 2, hh = inkBox.height() / dpr / 2;
            const QPointF d = GaugeGeometry::direction(g.angleOf(value));
            bool square = false;   // the face around the ink is kept square, past the scale's ends
            const auto boxAt = [&](const QPointF& c) { return InkShape {QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh), &rows, square}; };
            // A lane found for a larger size serves the smaller ones.
            const size_t index = m_labels.size();
            const double laneReach = std::hypot(hw, hh) + clear + 1.0;
            if (lanes.size() <= index)
                lanes.push_back(room.lane(d, laneReach));
            else if (lanes[index].reach < laneReach)
                lanes[index] = room.lane(d, laneReach);
            const LabelRoom::Lane& lane = lanes[index];
            // The place along the ray d from the centre (with the edges near it in lane) where
            // the label stands, its text's origin in device pixels, and whether it has room there.
            const auto placeAlong = [&](const QPointF& d, const LabelRoom::Lane& lane) -> std::pair<QPointF, bool> {
                const auto offScale = [&](double t) { return room.offScale(boxAt(g.centre() + d * t), clear, lane); };
                const auto onFace = [&](double t) { return room.onFace(boxAt(g.centre() + d * t), rimClear, lane); };
                // The box's nearest point to the centre, with the box's centre at t along d.
                const auto nearest = [&](double t) {
                    return std::hypot(std::max(std::abs(d.x() * t) - hw, 0.0), std::max(std::abs(d.y() * t) - hh, 0.0));
                };
                const double reach = (look::kDialRadius + labels.innerRadius) * u + hw + hh;
                const double from = firstTrue(offScale, scaleRadius, std::max(reach, scaleRadius));
                const double to = firstTrue([&](double t) { return !onFace(t); }, from, std::max(from, lane.exit)) - 1e-6;
                // The label's inner edge stands at its radius where the room between the scale and
                // the rim allows, and moves toward the middle of that room where it does not.
                const double stored = firstTrue([&](double t) { return nearest(t) >= labels.innerRadius * u; }, 0.0, reach);
                const double t = from <= to && onFace(from) ? std::clamp(stored, from, to) : (from + to) / 2;
                // The text starts on a whole device pixel, where its ink is what was measured: of
                // the four nearest such places, the closest one that keeps the room.
                const QPointF ideal = (g.centre() + d * t) * dpr - label.inkCentre;
                QPointF origin(std::round(ideal.x()), std::round(ideal.y()));
                bool found = false;
                double best = 0;
                for (const double x : {std::floor(ideal.x()), std::ceil(ideal.x())}) {
                    for (const double y : {std::floor(ideal.y()), std::ceil(ideal.y())}) {
                        const InkShape box = boxAt((QPointF(x, y) + label.inkCentre) / dpr);
                        const double miss = std::hypot(x - ideal.x(), y - ideal.y());
                        if (room.offScale(box, clear, lane) && room.onFace(box, rimClear, lane) && (!found || miss < best)) {
                            origin = QPointF(x, y);
                            found = true;
                            best = miss;
                        }
                    }
                }
                return std::make_pair(origin, found);
            };
            auto [origin, placed] = placeAlong(d, lane);
            // A label at an end of the scale that has no room on its ray may turn past that end,
            // into the face that the scale leaves free, by no more than its own size: it still
            // stands beside its mark. The turns are tried nearest first.
            const int end = value == g.majorValue(0) ? -1 : value == g.majorValue(g.majorCount() - 1) ? 1 : 0;
            if (!placed && end != 0 && std::abs(g.sweep()) < 360.0) {
                auto& turned = turnedLanes[index];
                if (turned.empty() || turned.front().reach < laneReach) {
                    turned.clear();
                    const double radius = std::max(scaleRadius, 1.0);
                    const double most = std::min((hw + hh) / radius, std::numbers::pi / 4) * 180.0 / std::numbers::pi;
                    const double outward = end * (g.sweep() < 0 ? -1.0 : 1.0);
                    for (int k = 1; k <= kEndTurns; ++k) {
                        const QPointF turnedD = GaugeGeometry::direction(g.angleOf(value) + outward * most * k / kEndTurns);
                        turned.push_back(room.lane(turnedD, laneReach));
                    }
                }
                // Turned, the label's corner comes to face the corner of the end mark.
                square = true;
                for (size_t k = 0; k < turned.size() && !placed; ++k) {
                    if (const auto [there, roomy] = placeAlong(turned[k].d, turned[k]); roomy) {
                        origin = there;
                        placed = true;
                    }
                }
                square = placed;
            }
            if (!placed && last) {
                // No place keeps the whole margin even at the smallest size: the one that keeps
                // the most, toward the scale and the rim alike, anywhere along the ray; the first
                // such along the ray where several keep as much.
                //
                // The places along the ray lie close, so that many are the same; each is weighed
                // once. A place is weighed no further than it keeps up with the best so far: once
                // a halving finds no room where the best's found some, it keeps less.
                const auto weigh = [&](const InkShape& box, uint32_t best) -> std::optional<uint32_t> {
                    uint32_t path = 0;
                    double lo = -1, hi = clear;
                    bool more = false;   // decided: it keeps more than the best
                    for (int i = 0; i < kMarginHalvings; ++i) {
                        const double mid = (lo + hi) / 2, at = std::max(mid, 0.0);
                        const bool ok = room.offScale(box, at, lane) && room.onFace(box, std::max(at - 0.25 / dpr, 0.0), lane);
                        (ok ? lo : hi) = mid;
                        path = path << 1 | static_cast<uint32_t>(ok);
                        if (!more) {
                            const uint32_t bestSoFar = best >> (kMarginHalvings - 1 - i);
                            if (path < bestSoFar)
                                return std::nullopt;
                            more = path > bestSoFar;
                        }
                    }
                    return more ? std::optional(path) : std::nullopt;
                };
                uint32_t kept = 0;   // no halving found room: less than any place that keeps anything
                std::vector<QPointF> weighed;
                const auto seen = [&](const QPointF& p) {
                    return std::any_of(weighed.begin(), weighed.end(), [&](const QPointF& q) { return q.x() == p.x() && q.y() == p.y(); });
                };
                const double near = scaleRadius, far = std::max(scaleRadius, lane.exit);
                constexpr int kSteps = 48;
                for (int k = 0; k <= kSteps; ++k) {
                    const QPointF at = (g.centre() + d * (near + (far - near) * k / kSteps)) * dpr - label.inkCentre;
                    for (const double x : {std::floor(at.x()), std::ceil(at.x())}) {
                        for (const double y : {std::floor(at.y()), std::ceil(at.y())}) {
                            const QPointF place(x, y);
                            if (seen(place))
                                continue;
                            weighed.push_back(place);
                            if (const auto path = weigh(boxAt((place + label.inkCentre) / dpr), kept)) {
                                kept = *path;
                                origin = place;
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
            m_labels.push_back(label);
        }
        const double gap = std::max(labels.minimumGap() * m_pixelSize, clear);
        bool crowded = false;
        for (size_t i = 0; i < m_labels.size() && !crowded; ++i)
            for (size_t j = i + 1; j < m_labels.size() && !crowded; ++j)
                crowded = m_labels[i].box.adjusted(-gap, -gap, gap, gap).intersects(m_labels[j].box);
        return fits && !crowded;
    };
    for (int tries = 1;; ++tries) {
        // The smallest size is tried last, and after kLabelMostSizes tries at the latest.
        const bool last = pixels * look::kLabelShrinkStep < smallest || tries >= look::kLabelMostSizes;
        if (tries >= look::kLabelMostSizes)
            pixels = smallest;
        const int devicePixels = std::max(1, static_cast<int>(std::lround(pixels * dpr)));
        if (layOutAt(devicePixels, last)) {
            // Text that has room at its own size grows as far as the room allows, to
            // kLabelMostGrowth of that size: the largest size that fits, tried from the top, since
            // a size without room is found out at its first label that has none.
            const int most = static_cast<int>(std::lround(std::min(largest, labels.textSize * u * look::kLabelMostGrowth) * dpr));
            if (tries == 1 && most > devicePixels) {
                std::vector<LabelPlacement> fitting = std::move(m_labels);
                // No more than kMostGrowthSizes sizes, however large the text: evenly spaced where
                // there are more.
                const int step = (most - devicePixels + kMostGrowthSizes - 1) / kMostGrowthSizes;
                int up = most;
                while (up > devicePixels && !layOutAt(up, false))
                    up = std::max(up - step, devicePixels);
                if (up == devicePixels) {
                    m_labels = std::move(fitting);
                    m_font.setPixelSize(devicePixels);
                    m_pixelSize = devicePixels / dpr;
                }
            }
            break;
        }
        if (last)
            break;
        // On to the next size that is another whole number of device pixels.
        do
            pixels *= look::kLabelShrinkStep;
        while (std::lround(pixels * dpr) == devicePixels && pixels * look::kLabelShrinkStep >= smallest);
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void LabelLayout::paint(QPainter& painter) const
{
    const double dpr = m_dpr;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(m_color);
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    for (const LabelPlacement& label : m_labels) {
        const QPointF origin = label.box.center() * dpr - label.inkCentre;
        if (raster && m_turn == 0) {
            const DrawnText drawn = drawnText(m_font, label.text);
            QImage ink(drawn.coverage.size(), QImage::Format_ARGB32_Premultiplied);
            ink.fill(m_color);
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
        if (m_turn != 0)
            painter.rotate(m_turn);
        painter.scale(1.0 / dpr, 1.0 / dpr);
        painter.drawText(-label.inkCentre, label.text);
        painter.restore();
    }
    painter.restore();
}

} // namespace gaugectl
