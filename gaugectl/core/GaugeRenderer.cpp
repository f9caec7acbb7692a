/*
 * Draws a gauge from its look: the static layer in stored order, then the readout, the needles and
 * the caps. Each call works out a GaugeGeometry from the size it is given, which turns look units
 * into pixels and values into angles, and hands the detail to GaugeFace, LabelLayout and
 * NeedlePainter or draws bands and marks itself. The methods that measure use the same geometry as
 * those that draw, so that bounds and placements agree with the picture. paintStatic(),
 * paintNeedle() and paintCap() draw nothing without a layer or a positive unit. A new palette does
 * not alter a renderer but makes another one.
 */
#include "gaugectl/core/GaugeRenderer.h"

#include "gaugectl/core/GaugeFace.h"
#include "gaugectl/core/LabelLayout.h"
#include "gaugectl/core/LookTuning.h"
#include "gaugectl/core/NeedlePainter.h"
#include "gaugectl/core/PaintHelpers.h"
#include "gaugectl/core/ReadoutPainter.h"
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

namespace {

// The remainder lies from 0 up to 90, and both ends count, because rounding may leave an angle
// just under a right angle: 179.9999999 gives 89.9999999, which is 0.0000001 short of 90 and
// passes.
bool isAxisAligned(double angle)
{
    const double r = std::fmod(std::abs(angle), 90.0);
    return r < 1e-6 || 90.0 - r < 1e-6;
}

// Snaps x (logical) to the nearest device pixel boundary.
double snapToBoundary(double x, double dpr)
{
    // At a ratio of 2, 10.3 is 20.6 device pixels, rounds to 21 and comes back as 10.5.
    return std::round(x * dpr) / dpr;
}

// Snaps x (logical) to the centre of the device pixel it falls in.
double snapToCentre(double x, double dpr)
{
    // At a ratio of 2, 10.3 falls in device pixel 20, whose centre is 20.5, or 10.25 logical. A
    // line one device pixel wide centred there covers that pixel alone instead of half of two.
    return (std::floor(x * dpr) + 0.5) / dpr;
}

// Where the scale labels may stand at one size: on the first background's face, inside its rim
// (within the gauge's outline where it has none), and off the scale that the marks and the range
// fill; the marks at the scale's ends widen it by half the widest of them.
LabelLayout::Room labelRoom(const GaugeRenderer& renderer, const GaugeGeometry& g, double hubRadius)
{
    const GaugeLook& gauge = renderer.look();
    const double u = g.unit();
    LabelLayout::Room room;
    // The distance passed to shape() is the widest rim or outline of all the backgrounds, as
    // faceClearRadius() takes the least clear radius among them.
    if (!gauge.backgrounds.empty())
        room.face = GaugeFace(gauge.backgrounds.front(), g, hubRadius).shape(look::kDialRadius - renderer.faceClearRadius());
    if (room.face.isEmpty())
        room.face = renderer.outline(g.bounds().size());
    // Radii and widths are in look units until multiplied by u; the room is given in pixels.
    // Hidden marks add nothing to either measure.
    room.scaleRadius = std::max(renderer.marksOuterRadius(), renderer.bandsOuterRadius()) * u;
    for (const MarksLook& m : gauge.marks) {
        if (m.visible)
            room.endReach = std::max(room.endReach, (m.width + m.outline.width) / 2 * u);
    }
    return room;
}

} // namespace

// The look is read from m_state, as the parameter has been moved from by then. Members are
// initialised in the order they are declared, so m_state has to stay declared before m_look.
GaugeRenderer::GaugeRenderer(gaugectl::format::GaugeState state)
    : m_state(std::move(state))
    , m_look(GaugeLook::fromState(m_state))
{
}

GaugeRenderer::GaugeRenderer(gaugectl::format::GaugeState state, const LookExtras& extras)
    : m_state(std::move(state))
    , m_extras(extras)
    , m_look(GaugeLook::fromState(m_state, extras))
{
    // needleIndex() searches m_look, so this waits for the constructor's body. Where no needle has
    // the readout's name the index stays empty and paint() leaves the readout out.
    if (m_extras.readout)
        m_readoutNeedle = needleIndex(m_extras.readout->needle);
}

bool GaugeRenderer::followsPalette() const
{
    // Asked when a view takes the renderer or its palette changes, not as it draws.
    return !m_extras.paletteColours(PaletteColour::lightPalette()).empty();
}

// Works on copies, so this renderer stays as it is for whoever shares it. The readout's colours
// are held in the extras and not in the state, hence the second applyPalette().
std::shared_ptr<const GaugeRenderer> GaugeRenderer::withPalette(const QPalette& palette) const
{
    gaugectl::format::GaugeState state = m_state;
    m_extras.applyPalette(state, palette);
    LookExtras extras = m_extras;
    if (extras.readout)
        extras.readout->applyPalette(palette);
    return std::make_shared<const GaugeRenderer>(std::move(state), extras);
}

GaugeGeometry GaugeRenderer::geometry(const QSizeF& size) const
{
    return GaugeGeometry(m_look.layer, size, m_look.scale);
}

// The order decides what covers what: the readout lies over the static layer but under the
// needles, and the caps cover the needles' hubs. The one value goes to the readout and to every
// needle.
void GaugeRenderer::paint(QPainter& painter, const QSizeF& size, double value) const
{
    paintStatic(painter, size);
    if (m_readoutNeedle)
        ReadoutPainter::paint(painter, *this, size, value);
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

// The layer is cut at the first labels item: BeneathText draws what comes before it, FromText that
// item and all after it, even marks or bands, so that drawing the two in turn keeps the stored
// order. With background, labels, marks the cut falls after the background. Without labels
// BeneathText is the whole layer and FromText draws nothing.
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
    // Intersecting keeps a clip the caller has set; restore() below gives back both that clip and
    // the render hints.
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
            LabelLayout(m_look.labels[item.index], g, labelRoom(*this, g, hubRadius()), paint::devicePixelRatio(painter))
                .paint(painter);
            break;
        }
    }
    painter.restore();
}

// Joins the outlines of all backgrounds into one shape. The inset is in pixels, so it is divided
// by the unit for GaugeFace but used as it is for the rectangle, which stands in where there is no
// layer, no positive unit or no background with an outline.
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

// Any colour that is not fully transparent will do: labels are tried first, then the marks'
// outlines, each in stored order, and black is the last resort.
QColor GaugeRenderer::focusColour() const
{
    for (const LabelsLook& labels : m_look.labels) {
        if (labels.color().alpha() != 0)
            return labels.color();
    }
    for (const MarksLook& marks : m_look.marks) {
        if (marks.outlineLook().color.alpha() != 0)
            return marks.outlineLook().color;
    }
    return paint::kBlack;
}

// The hub must cover the widest cap and, for each needle, the part of its length outside tipLength
// and half its width. A cap 16 wide and a needle 50 long with a tipLength of 40 and a width of 6
// give the largest of 8, 10 and 3, so 10, plus the margin.
double GaugeRenderer::hubRadius() const
{
    double hub = 0;
    for (const PointerLook& cap : m_look.caps)
        hub = std::max(hub, cap.width / 2);
    for (const PointerLook& needle : m_look.needles)
        hub = std::max({hub, needle.length - needle.tipLength, needle.width / 2});
    return hub + look::kFanHubMargin;
}

// Starts from the full dial, so that a look without backgrounds loses nothing to a rim; otherwise
// the widest rim decides.
double GaugeRenderer::faceClearRadius() const
{
    // Every style keeps its rim within kRimLimit times the rim width of the dial's edge.
    double clear = look::kDialRadius;
    for (const BackgroundLook& b : m_look.backgrounds)
        clear = std::min(clear, look::kDialRadius - (b.rimDrawn ? b.rimWidth * look::kRimLimit : b.outline.width));
    return clear;
}

// Lays the labels out in the same room as paintStatic() does, so the placements match what is
// drawn provided that dpr is that of the painter's device.
std::vector<LabelPlacement> GaugeRenderer::labelPlacements(const QSizeF& size, double dpr) const
{
    std::vector<LabelPlacement> all;
    const GaugeGeometry g = geometry(size);
    for (const LabelsLook& labels : m_look.labels) {
        const LabelLayout layout(labels, g, labelRoom(*this, g, hubRadius()), dpr);
        all.insert(all.end(), layout.labels().begin(), layout.labels().end());
    }
    return all;
}

// ---- Needles and cap -------------------------------------------------------------------------

std::optional<size_t> GaugeRenderer::needleIndex(std::string_view instanceName) const
{
    // Names may repeat, and the first needle with the name is the one returned. Code that means
    // all of them has to walk the needles itself, as GaugeModel::setNeedleValue() does.
    const auto& needles = m_look.needles;
    const auto it = std::find_if(needles.begin(), needles.end(),
                                 [&](const PointerLook& p) { return p.instanceName == instanceName; });
    if (it == needles.end())
        return std::nullopt;
    return static_cast<size_t>(it - needles.begin());
}

QRectF GaugeRenderer::needleFrame(const QSizeF& size, size_t index) const
{
    return NeedlePainter(m_look.needles.at(index)).frame(geometry(size));
}

QPointF GaugeRenderer::needleShadowOffset(const QSizeF& size, size_t index) const
{
    return NeedlePainter(m_look.needles.at(index)).shadowOffset(geometry(size).unit());
}

// Draws one part of a needle without centre, angle or clip: only the unit is passed on, so placing
// and turning are left to the caller, who has needleFrame(), needleShadowOffset() and
// turnedNeedleBounds() for it. An index out of range makes at() throw.
void GaugeRenderer::paintNeedleFrame(QPainter& painter, const QSizeF& size, size_t index, NeedlePart part) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    NeedlePainter(m_look.needles.at(index)).paintPart(painter, geometry(size).unit(), part);
    painter.restore();
}

void GaugeRenderer::paintNeedle(QPainter& painter, const QSizeF& size, double value) const
{
    for (size_t i = 0; i < m_look.needles.size(); ++i)
        paintNeedle(painter, size, i, value);
}

void GaugeRenderer::paintNeedle(QPainter& painter, const QSizeF& size, size_t index, double value) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return;
    painter.save();
    // Clipping costs on every tick; a needle inside the control needs none.
    if (!g.bounds().contains(unclippedNeedleBounds(g, index, value)))
        painter.setClipRect(g.bounds(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    // The value is clamped before it becomes an angle, so a needle sent past the scale is drawn
    // where the scale's limit puts it.
    NeedlePainter(m_look.needles.at(index)).paint(painter, g, g.angleOf(g.clampToScale(value)));
    painter.restore();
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
        NeedlePainter(cap).paintCap(painter, g);
    painter.restore();
}

QRectF GaugeRenderer::turnedNeedleBounds(const QRectF& frame, const QPointF& shadowOffset, const QPointF& pivot, double angle)
{
    return NeedlePainter::turnedBounds(frame, shadowOffset, pivot, angle);
}

QRectF GaugeRenderer::unclippedNeedleBounds(const GaugeGeometry& g, size_t index, double value) const
{
    const NeedlePainter needle(m_look.needles.at(index));
    return NeedlePainter::turnedBounds(needle.frame(g), needle.shadowOffset(g.unit()), g.centre(), g.angleOf(g.clampToScale(value)));
}

// Gives the part of the control that one needle and its shadow cover at a value, and an empty
// rectangle where paintNeedle() would draw nothing.
QRectF GaugeRenderer::needleBounds(const QSizeF& size, size_t index, double value) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return {};
    return unclippedNeedleBounds(g, index, value).intersected(g.bounds());
}

QRectF GaugeRenderer::capBounds(const QSizeF& size) const
{
    const GaugeGeometry g = geometry(size);
    if (!m_look.hasLayer || g.unit() <= 0)
        return {};
    QRectF bounds;
    for (const PointerLook& cap : m_look.caps)
        bounds |= NeedlePainter(cap).capBounds(g);
    // The extra pixel on each side takes in the soft edges that antialiasing draws beyond the
    // exact shape.
    return bounds.adjusted(-1, -1, 1, 1).intersected(g.bounds());
}

// ---- Bands ---------------------------------------------------------------------------------

double GaugeRenderer::bandsOuterRadius() const
{
    // Bands flagged scaleBackground are left out, so labels may stand on them. For the others the
    // wider end counts: radius 80, an outside share of 0.5, widths 4 and 10 and an outline of 2
    // reach 80 + 5 + 1 = 86.
    double outer = 0;
    for (const BandLook& b : m_look.bands) {
        if (!b.scaleBackground)
            outer = std::max(outer, b.radius + b.outsideShare() * std::max(b.startWidth, b.endWidth) + b.outline.width / 2);
    }
    return outer;
}

void GaugeRenderer::paintBand(QPainter& painter, const GaugeGeometry& g, const BandLook& band) const
{
    const double u = g.unit();
    const double a0 = g.angleOf(band.firstValue);
    // A band that runs round more than once is drawn once round.
    const double span = std::clamp(g.angleOf(band.firstValue + band.valueSpan) - a0, -360.0, 360.0);
    // This has to come before the step count, since converting a double that is not finite to int
    // is undefined.
    if (!std::isfinite(a0) || !std::isfinite(span))
        return;
    const double a1 = a0 + span;
    // One step for each degree begun and at least two: a span of 270 takes 270 steps, one of 0.5
    // takes 2.
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(span))));
    // The outer edge is collected from first to last value and the inner one, by prepending, from
    // last to first. Joined, they run once round the band; with both in the same direction the
    // shape would cross itself.
    QPolygonF outer, inner;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The width runs evenly from startWidth to endWidth, and outsideShare() and insideShare()
        // say how much of it lies on either side of the band's radius.
        const double w = band.startWidth + (band.endWidth - band.startWidth) * t;
        const QPointF d = GaugeGeometry::direction(a0 + span * t);
        outer << g.centre() + d * ((band.radius + band.outsideShare() * w) * u);
        inner.prepend(g.centre() + d * ((band.radius - band.insideShare() * w) * u));
    }
    QPainterPath path;
    path.addPolygon(outer + inner);
    path.closeSubpath();

    // A band fades in no further than from kBandLeastOpacity of its stronger end, so that it shows
    // over its whole span; a band without any fill shows no outline either.
    const double strongest = std::max<double>(band.fillLook().first.alphaF(), band.fillLook().second.alphaF());
    if (strongest <= 0)
        return;
    const auto shown = [&](const QColor& c, const QColor& other) {
        QColor out = paint::transparentAs(c, other);
        // With alphas of 0.8 and 0 the weaker end is raised to 0.8 times kBandLeastOpacity, while
        // an end already above that floor keeps its own alpha.
        out.setAlphaF(static_cast<float>(std::max<double>(out.alphaF(), strongest * look::kBandLeastOpacity)));
        return out;
    };
    QBrush brush;
    switch (band.fillLook().type) {
    case FillType::AlongRun: {
        // Along the run: first colour at the first value, second at the last, around the centre.
        const QColor first = shown(band.fillLook().first, band.fillLook().second);
        const QColor second = shown(band.fillLook().second, band.fillLook().first);
        // The part of a full turn the band takes up: a span of 270 gives 0.75.
        const double reach = std::min(std::abs(span) / 360.0, 1.0);
        // Qt's conical gradient runs counter-clockwise on the screen, ours clockwise.
        const bool clockwise = span >= 0;
        // The cone starts at the end of the band from which Qt's direction runs through it. For a
        // clockwise band that is the last value, so the second colour sits at 0 and the first at
        // reach; for the other direction it is the first value and the colours change places. The
        // stop at 1.0 repeats the colour at reach, so that the rest of the turn, outside the band,
        // stays even.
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
        QRadialGradient radial(g.centre(), (band.radius + band.outsideShare() * std::max(band.startWidth, band.endWidth)) * u);
        // The inner edge as a fraction of the outer radius, as gradient stops are counted from the
        // centre. Radius 80, width 10 and shares of one half give 75 / 85, about 0.88. The wider
        // end sets both edges, so a tapering band lies within the gradient. The clamp below keeps
        // the stop in the 0 to 1 that Qt accepts.
        const double from = (band.radius - band.insideShare() * std::max(band.startWidth, band.endWidth))
            / (band.radius + band.outsideShare() * std::max(band.startWidth, band.endWidth));
        radial.setColorAt(std::clamp(from, 0.0, 1.0), shown(band.fillLook().first, band.fillLook().second));
        radial.setColorAt(1.0, shown(band.fillLook().second, band.fillLook().first));
        brush = radial;
        break;
    }
    default:
        brush = over(band.fillLook().first, band.fillLook().second);
        break;
    }

    painter.save();
    painter.setPen(Qt::NoPen);
    // The outline is offered to strokeOutline() once before the fill and once after it. A band
    // with a base line skips both and strokes the open line below instead.
    if (!band.baseLine)
        strokeOutline(painter, path, band.outlineLook(), u, OutlinePass::BeneathFill);
    painter.fillPath(path, brush);
    if (band.baseLine) {
        // The outline runs along the reference radius only: the scale's base line.
        QPainterPath line;
        const int n = std::max(2, static_cast<int>(std::ceil(std::abs(span))));
        for (int i = 0; i <= n; ++i) {
            const QPointF p = g.pointAt(a0 + span * i / n, band.radius);
            i == 0 ? line.moveTo(p) : line.lineTo(p);
        }
        QPen pen = outlinePen(painter, band.outlineLook(), u);
        // Flat caps end the line at the angles of the first and last value; square or round ones
        // would run half the pen's width past them.
        pen.setCapStyle(Qt::FlatCap);
        painter.strokePath(line, pen);
    } else {
        strokeOutline(painter, path, band.outlineLook(), u, OutlinePass::OverFill);
    }
    painter.restore();
}

// ---- Marks ---------------------------------------------------------------------------------

double GaugeRenderer::marksOuterRadius() const
{
    // Only visible marks count. With radius 90, length 8 and an outline of 1, Outward reaches
    // 98.5, Centred 94.5 and Inward 90.5.
    double outer = 0;
    for (const MarksLook& m : m_look.marks) {
        if (!m.visible)
            continue;
        const double reach = m.markPlacement() == MarkPlacement::Outward   ? m.radius + m.length
            : m.markPlacement() == MarkPlacement::Centred                   ? m.radius + m.length / 2
                                                                      : m.radius;
        outer = std::max(outer, reach + m.outlineLook().width / 2);
    }
    return outer;
}

// Lists either the values of the major divisions or those strictly between them, never both, so
// that a look can draw the two as separate sets of marks without one covering the other.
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
    // Subdivisions need two majors to lie between, and the division by majors - 1 below depends on
    // it too.
    if (majors < 2)
        return values;
    // The most subdivisions (a divisor of the stored count) whose marks keep their distance.
    const double stepAngle = std::abs(g.sweep()) / (majors - 1);
    const double outerPixels = (marks.markPlacement() == MarkPlacement::Outward ? marks.radius + marks.length : marks.radius) * g.unit();
    int n = 1;
    // Tries counts from the stored one down and takes the first that leaves enough room. Only
    // divisors are allowed, so that the marks left are some of the full set: 10 may thin out to 5
    // or 2, but not to 3. If none fits, n stays 1 and no marks come out.
    for (int candidate = marks.subdivisions; candidate > 1; --candidate) {
        if (marks.subdivisions % candidate != 0)
            continue;
        // Marks closer than a pixel would only smear into one another.
        const double spacing = outerPixels * (stepAngle / candidate) * std::numbers::pi / 180.0;
        if (spacing >= std::max<double>(marks.minimumSpacing, 1.0)) {
            n = candidate;
            break;
        }
    }
    for (int i = 0; i + 1 < majors; ++i) {
        const double from = g.majorValue(i), to = g.majorValue(i + 1);
        // k leaves out 0 and n, which are the majors themselves: between 0 and 10 with n = 5 the
        // values are 2, 4, 6 and 8.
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
    // Judged in device pixels, so the same mark may change kind between screens: a width of 0.4 is
    // a hairline at a ratio of 2 (0.8) but not at 3 (1.2).
    const bool hairline = width * dpr < 1.0;
    // A keyline shows at least a device pixel beyond the mark's fill; the fill gives way to it at
    // the end that stands on the radius, so that the mark still ends there.
    const double keyline = marks.outlineLook().style == OutlineStyle::Keyline && !hairline ? 2.0 / dpr : 0.0;
    // Half of a stroke lies outside the edge it follows, so two device pixels of width show one.
    // Only what exceeds the outline's own width is made up for: at a ratio and a unit of 1, an
    // outline of 0.5 gives (2 - 0.5) / 2 = 0.75, and one of 2 or more gives 0.
    const double giveWay = std::max(keyline - marks.outlineLook().width * u, 0.0) / 2 / u;
    // Without give-way, radius 90 and length 8 run from 90 to 98 Outward, 86 to 94 Centred and 82
    // to 90 Inward. The inner end comes first, as the outer one is worked out from it unless the
    // mark is Inward.
    const double inner = marks.markPlacement() == MarkPlacement::Outward ? marks.radius + giveWay
        : marks.markPlacement() == MarkPlacement::Centred                ? marks.radius - length / 2
                                                                   : marks.radius - length;
    const double outer = marks.markPlacement() == MarkPlacement::Inward ? marks.radius - giveWay : inner + length;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, marks.antialiased);
    painter.setPen(Qt::NoPen);
    for (const double value : markValues(marks, g.bounds().size())) {
        const double angle = g.angleOf(value);
        QPointF from = g.pointAt(angle, inner), to = g.pointAt(angle, outer);
        // A slanted mark has no edge that could lie along a row of pixels, so snapping is kept for
        // horizontal and vertical ones.
        const bool snap = marks.snapped && isAxisAligned(angle);
        if (hairline) {
            // A mark no wider than a device pixel is all outline: one sharp device-pixel line.
            if (snap && std::abs(from.x() - to.x()) < 1e-9) {
                from.setX(snapToCentre(from.x(), dpr));
                // The coordinate is copied and not snapped anew, so that both ends agree exactly
                // and the line cannot step across to the next pixel.
                to.setX(from.x());
            } else if (snap) {
                from.setY(snapToCentre(from.y(), dpr));
                to.setY(from.y());
            }
            // The outline's colour wins unless it is fully transparent; then the fill's first
            // colour keeps the mark visible.
            QPen pen(marks.outlineLook().color.alpha() ? marks.outlineLook().color : marks.fillLook().first, 1.0 / dpr);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(from, to);
            painter.setPen(Qt::NoPen);
            continue;
        }
        // Half the width at right angles to the mark. The corners below go up one side and back
        // down the other, so the quad does not cross itself.
        const QPointF side = GaugeGeometry::direction(angle + 90.0) * (width / 2);
        QPolygonF quad({from + side, to + side, to - side, from - side});
        if (snap) {
            // Horizontal or vertical marks get edges on device pixel boundaries.
            QRectF r = quad.boundingRect();
            // The shorter dimension is taken as the mark's thickness, and only that one is
            // snapped; the length keeps its exact ends.
            if (r.width() < r.height()) {
                const double x0 = snapToBoundary(r.left(), dpr);
                r.setLeft(x0);
                // At a ratio of 2, edges at 10.1 and 11.4 move to 10.0 and 11.5. The right edge is
                // kept at least one device pixel from the left, so rounding cannot make the mark
                // vanish.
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
        // A mark has no run of its own, so both gradient types go along its length, with the first
        // colour at the end nearer the centre.
        if (marks.fillLook().type == FillType::AlongLength || marks.fillLook().type == FillType::AlongRun) {
            QLinearGradient along(from, to);
            along.setColorAt(0.0, marks.fillLook().first);
            along.setColorAt(1.0, marks.fillLook().second);
            brush = along;
        } else {
            brush = over(marks.fillLook().first, marks.fillLook().second);
        }
        strokeOutline(painter, path, marks.outlineLook(), u, OutlinePass::BeneathFill, 1.0, keyline);
        painter.fillPath(path, brush);
        strokeOutline(painter, path, marks.outlineLook(), u, OutlinePass::OverFill, 1.0, keyline);
    }
    painter.restore();
}

} // namespace gaugectl
