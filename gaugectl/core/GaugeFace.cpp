#include "gaugectl/core/GaugeFace.h"

#include "gaugectl/core/LookTuning.h"
#include "gaugectl/core/PaintHelpers.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gaugectl {

namespace {

void addArc(QPainterPath& path, const QPointF& centre, double radius, double from, double to, bool moveFirst)
{
    // In steps of at most 2 degrees, where a chord strays from the circle by 1.5e-4 of the radius.
    const double span = to - from;
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(span) / 2.0)));
    for (int i = 0; i <= steps; ++i) {
        const QPointF p = centre + GaugeGeometry::direction(from + span * i / steps) * radius;
        if (i == 0 && moveFirst)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
}

} // namespace

GaugeFace::GaugeFace(const BackgroundLook& look, const GaugeGeometry& geometry, double hubRadius)
    : m_look(look)
    , m_geometry(geometry)
    , m_hubRadius(hubRadius)
    , m_radius(look::kDialRadius)
{
}

QPainterPath GaugeFace::shape(double inset) const
{
    const double u = m_geometry.unit();
    const double sweep = m_geometry.sweep();
    QPainterPath path;
    const double margin = m_hubRadius - inset;
    if (!m_look.fan || std::abs(sweep) > 180.0 || margin <= 0 || m_hubRadius >= m_radius) {
        const double r = std::max(m_radius - inset, 0.0) * u;
        path.addEllipse(m_geometry.centre(), r, r);
        return path;
    }
    if (isQuarter())
        return quarter(inset);
    // The sector of the scale with its corner on the pivot, grown on every side by the hub's
    // radius: straight edges parallel to the scale's end rays (the cut of the dial), round
    // corners, and round the pivot room for the cap and the needle's tail. The sector is convex
    // for sweeps up to 180 degrees, so growing it is: outer arc, corner arc, edge, pivot arc,
    // edge, corner arc.
    const double dir = sweep >= 0 ? 1.0 : -1.0;
    const double a0 = dir > 0 ? m_geometry.startAngle() : m_geometry.startAngle() + sweep;
    const double a1 = a0 + std::abs(sweep);
    const QPointF c = m_geometry.centre();
    const double rho = (m_radius - m_hubRadius) * u;
    const double m = margin * u;
    const QPointF p0 = c + GaugeGeometry::direction(a0) * rho;
    const QPointF p1 = c + GaugeGeometry::direction(a1) * rho;
    addArc(path, c, rho + m, a0, a1, true);
    addArc(path, p1, m, a1, a1 + 90.0, false);
    addArc(path, c, m, a1 + 90.0, a0 + 270.0, false);
    addArc(path, p0, m, a0 + 270.0, a0 + 360.0, false);
    path.closeSubpath();
    return path;
}

bool GaugeFace::isQuarter() const
{
    // A quarter of a dial, cut along its axes: the panel sets four of them together as one dial.
    const double sweep = std::abs(m_geometry.sweep());
    const double start = std::fmod(std::abs(m_geometry.startAngle()), 90.0);
    return m_look.fan && std::abs(sweep - 90.0) < 1e-6 && (start < 1e-6 || 90.0 - start < 1e-6);
}

QPainterPath GaugeFace::quarter(double inset) const
{
    // The quarter disc, and from its straight edges on to the control's edges on the pivot's
    // side, where the neighbouring quarters take the dial up: the face runs on past the control's
    // edges (the painter clips there), so neither rim nor outline closes the quarter off there.
    const double u = m_geometry.unit();
    const double r = std::max(m_radius - inset, 0.0) * u;
    const QPointF c = m_geometry.centre();
    const QPointF mid = GaugeGeometry::direction(m_geometry.startAngle() + m_geometry.sweep() / 2);
    const double sx = mid.x() < 0 ? -1.0 : 1.0, sy = mid.y() < 0 ? -1.0 : 1.0;
    const QRectF beyond = m_geometry.bounds().adjusted(-2, -2, 2, 2);
    const double farX = sx < 0 ? beyond.right() : beyond.left(), farY = sy < 0 ? beyond.bottom() : beyond.top();
    QPainterPath path;
    path.moveTo(c);
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), GaugeGeometry::qtAngle(m_geometry.startAngle()), -m_geometry.sweep());
    path.closeSubpath();
    QPainterPath strips;
    strips.setFillRule(Qt::WindingFill);   // the two strips overlap at the pivot's corner
    strips.addRect(QRectF(QPointF(c.x(), c.y() + sy * r), QPointF(farX, farY)).normalized());
    strips.addRect(QRectF(QPointF(c.x() + sx * r, c.y()), QPointF(farX, farY)).normalized());
    return path.united(strips).simplified();
}

QPainterPath GaugeFace::outline(double inset) const
{
    return m_look.style() == FaceStyle::PanelPlate ? plate(inset) : shape(inset);
}

QPainterPath GaugeFace::plate(double inset) const
{
    // The square around the dial, its corners rounded.
    const double u = m_geometry.unit();
    const double r = std::max(m_radius - inset, 0.0) * u;
    const double corner = std::max(look::kPlateCorner - inset, 0.0) * u;
    const QPointF c = m_geometry.centre();
    QPainterPath path;
    path.addRoundedRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), corner, corner);
    return path;
}

QPainterPath GaugeFace::ring(double outerInset, double innerInset) const
{
    QPainterPath path = shape(outerInset);
    path.addPath(shape(innerInset));
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QBrush GaugeFace::metallic(const QColor& light, const QColor& dark, double contrast) const
{
    // Two highlights, upper left and lower right, as a turned metal ring shows under one light.
    QConicalGradient g(m_geometry.centre(), 135.0);
    const QColor shade = paint::mix(light, dark, contrast);
    const QColor bright = paint::mix(light, paint::kWhite, look::kLiftBright);
    g.setColorAt(0.00, bright);
    g.setColorAt(0.12, light);
    g.setColorAt(0.30, shade);
    g.setColorAt(0.50, bright);
    g.setColorAt(0.62, light);
    g.setColorAt(0.80, shade);
    g.setColorAt(1.00, bright);
    return g;
}

QBrush GaugeFace::radialFace(const QColor& centre, const QColor& edge) const
{
    QRadialGradient g(m_geometry.centre(), m_radius * m_geometry.unit());
    g.setColorAt(0.0, centre);
    g.setColorAt(look::kFaceBlendStart, centre);
    g.setColorAt(1.0, edge);
    return g;
}

QBrush GaugeFace::litAcross(const QColor& light, const QColor& dark, bool reversed) const
{
    const double r = m_radius * m_geometry.unit();
    const QPointF c = m_geometry.centre();
    QLinearGradient g(c + QPointF(-r, -r) * 0.7071, c + QPointF(r, r) * 0.7071);
    g.setColorAt(reversed ? 1.0 : 0.0, light);
    g.setColorAt(reversed ? 0.0 : 1.0, dark);
    return g;
}

void GaugeFace::paintRim(QPainter& painter, double from, double to, const QBrush& brush) const
{
    painter.fillPath(ring(from, to), brush);
}

void GaugeFace::paintFace(QPainter& painter, double inset, const QBrush& brush) const
{
    painter.fillPath(shape(inset), brush);
}

void GaugeFace::paintGlass(QPainter& painter, double inset, double strength) const
{
    // A domed glass catches the light in a broad crescent over the upper part of the face.
    const double u = m_geometry.unit();
    const double r = (m_radius - inset) * u;
    const QPointF c = m_geometry.centre();
    QPainterPath dome;
    const double h = 2 * r * look::kGlassHeight;
    dome.addEllipse(QRectF(c.x() - r * look::kGlassWidth, c.y() - r * look::kGlassTop, 2 * r * look::kGlassWidth, h));
    QLinearGradient g(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() - r + h));
    g.setColorAt(0.0, paint::withAlpha(paint::kWhite, std::min(1.0, strength * look::kGlassStrength)));
    g.setColorAt(1.0, paint::withAlpha(paint::kWhite, 0.0));
    painter.fillPath(dome.intersected(shape(inset)), g);
    // and gives back a faint reflection low on the face.
    QRadialGradient low(c + QPointF(0, r * look::kGlassReflectionAt), r * look::kGlassReflectionSize);
    low.setColorAt(0.0, paint::withAlpha(paint::kWhite, strength * look::kGlassReflectionStrength));
    low.setColorAt(1.0, paint::withAlpha(paint::kWhite, 0.0));
    painter.fillPath(shape(inset), low);
}

void GaugeFace::paintInnerShadow(QPainter& painter, double inset, double width, double strength) const
{
    // The light comes from above, so a recessed face is shaded under its upper edge.
    const double u = m_geometry.unit();
    const double r = (m_radius - inset) * u;
    const QPointF c = m_geometry.centre();
    QRadialGradient g(c + QPointF(0, width * u * 0.9), r + width * u * 0.2);
    const double inner = std::clamp(1.0 - width / (m_radius - inset), 0.0, 1.0);
    g.setColorAt(0.0, paint::withAlpha(paint::kBlack, 0.0));
    g.setColorAt(inner, paint::withAlpha(paint::kBlack, 0.0));
    g.setColorAt(1.0, paint::withAlpha(paint::kBlack, std::min(1.0, strength)));
    painter.fillPath(shape(inset), g);
}

void GaugeFace::paintBrushed(QPainter& painter, double inset) const
{
    // Turned metal: fine concentric rings of light over the face, a whole number of device pixels
    // apart and never closer than kBrushedLeastPitch, so that they do not beat against the pixels.
    const double dpr = paint::devicePixelRatio(painter);
    const double pitch = std::max(std::round(look::kBrushedPitch * m_geometry.unit() * dpr), look::kBrushedLeastPitch) / dpr;
    QRadialGradient g(m_geometry.centre(), pitch);
    g.setSpread(QGradient::RepeatSpread);
    g.setColorAt(0.0, paint::withAlpha(paint::kWhite, m_look.light));
    g.setColorAt(0.5, paint::withAlpha(paint::kWhite, 0.0));
    g.setColorAt(1.0, paint::withAlpha(paint::kWhite, m_look.light));
    painter.fillPath(shape(inset), g);
}

void GaugeFace::paintPlate(QPainter& painter) const
{
    const double u = m_geometry.unit();
    const QPainterPath path = plate(0.0);
    const double r = m_radius * u;
    const QPointF c = m_geometry.centre();
    // Brushed plate: the rim's colours lit from the top.
    QLinearGradient g(c.x(), c.y() - r, c.x(), c.y() + r);
    g.setColorAt(0.0, paint::mix(m_look.rimLook().first, paint::kWhite, look::kLift));
    g.setColorAt(0.5, m_look.rimLook().first);
    g.setColorAt(1.0, paint::mix(m_look.rimLook().first, m_look.rimLook().second, look::kLift));
    painter.fillPath(path, g);
    painter.setPen(paint::linePen(painter, m_look.outlineLook().color, m_look.outlineLook().width, u));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    paintScrews(painter);
}

void GaugeFace::paintScrews(QPainter& painter) const
{
    const double u = m_geometry.unit();
    const double r = m_radius * u;
    const double s = look::kScrewRadius * u;
    // Each screw sits in its corner's rounding; its dome is lit from the upper left, its slot
    // is a third of its width.
    const double reach = r - (look::kPlateCorner * 0.62) * u;
    const QPointF c = m_geometry.centre();
    const double w = paint::lineWidth(painter, m_look.outlineLook().width, u);
    for (const QPointF corner : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)}) {
        const QPointF p = c + corner * reach;
        QRadialGradient g(p - QPointF(s, s) * 0.4, s * 1.4);
        g.setColorAt(0.0, paint::mix(m_look.rimLook().first, paint::kWhite, look::kLiftBright));
        g.setColorAt(1.0, paint::mix(m_look.rimLook().first, m_look.rimLook().second, look::kShadeSoft));
        painter.setPen(QPen(paint::mix(m_look.rimLook().first, m_look.rimLook().second, look::kShade), w));
        painter.setBrush(g);
        painter.drawEllipse(p, s, s);
        // The slot, turned a little off square so the four do not look stamped.
        const QPointF slot = GaugeGeometry::direction(60.0 + 25.0 * (corner.x() + 2 * corner.y())) * (s * 0.75);
        painter.setPen(QPen(paint::mix(m_look.rimLook().first, m_look.rimLook().second, look::kShadeDeep), std::max(w, s * 0.32), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(p - slot, p + slot);
    }
}

void GaugeFace::paintKnurl(QPainter& painter, double from, double to) const
{
    // As many ridges as fit kKnurlLeastPitch device pixels apart round the bezel's inner edge, up
    // to kKnurlCount, each shading evenly from light to dark and back: sharp steps or ridges
    // closer than the pixels would shimmer.
    const double inner = (m_radius - to) * m_geometry.unit() * paint::devicePixelRatio(painter);
    const int count = std::clamp(static_cast<int>(2 * std::numbers::pi * inner / look::kKnurlLeastPitch), 1, look::kKnurlCount);
    QConicalGradient g(m_geometry.centre(), 0.0);
    const QColor light = paint::mix(m_look.rimLook().first, paint::kWhite, look::kLift);
    const QColor dark = paint::mix(m_look.rimLook().first, m_look.rimLook().second, look::kShadeSoft);
    for (int i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) / count;
        g.setColorAt(at, light);
        g.setColorAt(at + 0.5 / count, dark);
    }
    g.setColorAt(1.0, light);
    paintRim(painter, from, to, g);
    // The same ring lit from the upper left over the ridges.
    paintRim(painter, from, to, litAcross(paint::withAlpha(paint::kWhite, m_look.light * 1.4),
                                          paint::withAlpha(paint::kBlack, m_look.light * 1.2)));
}

void GaugeFace::paintOutline(QPainter& painter) const
{
    painter.setPen(paint::linePen(painter, m_look.outlineLook().color, m_look.outlineLook().width, m_geometry.unit()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape());
}

struct GaugeFace::Tones {
    QColor faceA, faceB;   // the face run's colours
    QColor rimA, rimB;     // the rim's light and dark
    double rim = 0;        // U: the rim's width, 0 where it is not drawn
    double wide = 0;       // U: the most a style's rim may take
    double light = 0;
};

GaugeFace::Tones GaugeFace::tones() const
{
    Tones t;
    t.faceA = m_look.faceLook().first;
    t.faceB = m_look.faceLook().second;
    t.rimA = m_look.rimLook().first;
    t.rimB = m_look.rimLook().second;
    t.rim = m_look.rimDrawn ? m_look.rimWidth : 0.0;
    t.wide = t.rim * look::kRimLimit;
    t.light = m_look.light;
    return t;
}

QBrush GaugeFace::faceBrush(const QColor& centre, const QColor& edge) const
{
    if (m_look.faceLook().type == FillType::AlongRun)
        return radialFace(centre, edge);
    return QBrush(centre);
}

void GaugeFace::paintFlat(QPainter& painter, const Tones& t) const
{
    // No metal: one even face with a quiet ring of the second colour.
    paintFace(painter, 0.0, t.faceA);
    paintRim(painter, t.rim / 2, t.rim / 2 + look::kStepLine, t.faceB);
}

void GaugeFace::paintChromeRing(QPainter& painter, const Tones& t) const
{
    // A bright chrome ring around a near-white face.
    paintRim(painter, 0.0, t.wide, metallic(paint::mix(t.rimA, paint::kWhite, look::kLift), t.rimB, look::kShadeDeep));
    paintRim(painter, t.wide - look::kStepLine, t.wide, paint::mix(t.rimA, t.rimB, look::kShadeDeep));
    paintFace(painter, t.wide, faceBrush(paint::mix(t.faceA, paint::kWhite, look::kWhiteFace),
                                         paint::mix(t.faceB, paint::kWhite, look::kWhiteFace)));
}

void GaugeFace::paintBevelledBezel(QPainter& painter, const Tones& t) const
{
    // A raised bezel lit from the upper left, stepping down into the face.
    const double step = t.wide * look::kBezelStep;
    const QColor high = paint::mix(t.rimA, paint::kWhite, look::kLiftBright);
    const QColor low = paint::mix(t.rimA, t.rimB, look::kShadeSoft);
    paintRim(painter, 0.0, step, litAcross(high, low));
    paintRim(painter, step, t.wide, litAcross(high, low, true));
    paintFace(painter, t.wide, faceBrush(t.faceA, t.faceB));
    paintBrushed(painter, t.wide);
    paintInnerShadow(painter, t.wide, t.rim / 2, t.light / 2);
}

void GaugeFace::paintSatin(QPainter& painter, const Tones& t) const
{
    paintRim(painter, 0.0, t.rim, metallic(t.rimA, t.rimB, look::kMetalContrast));
    paintFace(painter, t.rim, faceBrush(t.faceA, t.faceB));
    paintRim(painter, t.rim, t.rim + look::kStepLine, paint::withAlpha(paint::kBlack, t.light / 2));
}

void GaugeFace::paintGlassDome(QPainter& painter, const Tones& t) const
{
    paintRim(painter, 0.0, t.rim, metallic(t.rimA, t.rimB, look::kMetalContrast));
    paintFace(painter, t.rim, faceBrush(paint::mix(t.faceA, paint::kWhite, look::kLiftSlight), t.faceB));
    paintGlass(painter, t.rim, t.light);
}

void GaugeFace::paintDoubleRing(QPainter& painter, const Tones& t) const
{
    const double outer = t.wide * look::kDoubleRingOuter, gap = t.wide * look::kDoubleRingGap;
    paintRim(painter, 0.0, outer, metallic(t.rimA, t.rimB, look::kShadeSoft));
    paintRim(painter, outer, outer + gap, paint::mix(t.rimA, t.rimB, look::kShadeDeep));
    paintRim(painter, outer + gap, t.wide, metallic(paint::mix(t.rimA, paint::kWhite, look::kLift), t.rimB, look::kShadeSoft));
    paintFace(painter, t.wide, t.faceA);
}

void GaugeFace::paintWarmFace(QPainter& painter, const Tones& t) const
{
    paintRim(painter, 0.0, t.rim, metallic(t.rimA, t.rimB, look::kMetalContrast));
    QRadialGradient g(m_geometry.centre(), (m_radius - t.rim) * m_geometry.unit());
    g.setColorAt(0.0, m_look.accent());
    g.setColorAt(look::kFaceBlendStart, paint::mix(m_look.accent(), t.faceA, 0.5));
    g.setColorAt(1.0, t.faceA);
    paintFace(painter, t.rim, g);
}

void GaugeFace::paintDarkHub(QPainter& painter, const Tones& t) const
{
    paintRim(painter, 0.0, t.wide, metallic(paint::mix(t.rimA, t.rimB, look::kLift), t.rimB, look::kShade));
    paintFace(painter, t.wide, faceBrush(paint::mix(t.faceA, paint::kWhite, look::kLift), t.faceA));
    const double hub = (m_radius - t.wide) * (1.0 - look::kHubZone) + t.wide;
    QRadialGradient g(m_geometry.centre() - QPointF(0, m_geometry.unit() * 6), (m_radius - hub) * m_geometry.unit());
    g.setColorAt(0.0, paint::mix(t.rimA, t.rimB, look::kShade));
    g.setColorAt(1.0, paint::mix(t.faceB, t.rimB, look::kHubDepth));
    paintFace(painter, hub, g);
    paintRim(painter, hub, hub + look::kStepLine, paint::mix(t.rimA, paint::kWhite, look::kLiftSlight));
}

void GaugeFace::paintKnurledBezel(QPainter& painter, const Tones& t) const
{
    paintKnurl(painter, 0.0, t.wide - look::kStepLine);
    paintRim(painter, t.wide - look::kStepLine, t.wide, paint::mix(t.rimA, t.rimB, look::kShadeDeep));
    paintFace(painter, t.wide, faceBrush(t.faceA, t.faceB));
}

void GaugeFace::paintPanelPlate(QPainter& painter, const Tones& t) const
{
    paintPlate(painter);
    paintRim(painter, t.rim / 3, t.wide,
             litAcross(paint::mix(t.rimA, t.rimB, look::kShadeSoft), paint::mix(t.rimA, paint::kWhite, look::kLiftBright)));
    paintFace(painter, t.wide, faceBrush(t.faceA, t.faceB));
}

void GaugeFace::paintSunken(QPainter& painter, const Tones& t) const
{
    // A flat gunmetal ring, the face set down into it.
    paintRim(painter, 0.0, t.wide, paint::mix(t.rimA, t.rimB, look::kGunmetal));
    paintRim(painter, 0.0, look::kStepLine, paint::mix(t.rimA, paint::kWhite, look::kLiftSlight));
    paintFace(painter, t.wide, faceBrush(t.faceA, t.faceB));
    paintInnerShadow(painter, t.wide, t.rim * look::kSunkenShadow, t.light);
}

void GaugeFace::paintAccentRing(QPainter& painter, const Tones& t) const
{
    const double metal = t.wide * (1.0 - look::kAccentRingShare);
    paintRim(painter, 0.0, metal, metallic(t.rimA, t.rimB, look::kMetalContrast));
    paintRim(painter, metal, t.wide, m_look.accent());
    const double r = (m_radius - t.wide) * m_geometry.unit();
    QLinearGradient g(m_geometry.centre() - QPointF(0, r), m_geometry.centre() + QPointF(0, r));
    g.setColorAt(0.0, paint::mix(t.faceA, paint::kWhite, look::kLift));
    g.setColorAt(1.0, t.faceB);
    paintFace(painter, t.wide, g);
}

void GaugeFace::paint(QPainter& painter) const
{
    if (m_geometry.unit() <= 0)
        return;
    // Each style's construction, at its style's place.
    using StylePainter = void (GaugeFace::*)(QPainter&, const Tones&) const;
    struct Style {
        FaceStyle style;
        StylePainter paint;
    };
    static constexpr std::array<Style, kFaceStyleCount> kStyles{{
        {FaceStyle::Flat, &GaugeFace::paintFlat},
        {FaceStyle::ChromeRing, &GaugeFace::paintChromeRing},
        {FaceStyle::BevelledBezel, &GaugeFace::paintBevelledBezel},
        {FaceStyle::Satin, &GaugeFace::paintSatin},
        {FaceStyle::GlassDome, &GaugeFace::paintGlassDome},
        {FaceStyle::DoubleRing, &GaugeFace::paintDoubleRing},
        {FaceStyle::WarmFace, &GaugeFace::paintWarmFace},
        {FaceStyle::DarkHub, &GaugeFace::paintDarkHub},
        {FaceStyle::KnurledBezel, &GaugeFace::paintKnurledBezel},
        {FaceStyle::PanelPlate, &GaugeFace::paintPanelPlate},
        {FaceStyle::Sunken, &GaugeFace::paintSunken},
        {FaceStyle::AccentRing, &GaugeFace::paintAccentRing},
    }};
    static_assert([] {
        for (size_t i = 0; i < kStyles.size(); ++i) {
            if (static_cast<size_t>(kStyles[i].style) != i)
                return false;
        }
        return true;
    }(), "each face style's painter stands at its style's index");

    painter.save();
    painter.setPen(Qt::NoPen);
    // A keyline lies beneath the background, an outline over it.
    const bool keyline = m_look.outlineLook().style == OutlineStyle::Keyline;
    if (keyline)
        paintOutline(painter);
    (this->*kStyles[static_cast<size_t>(m_look.style())].paint)(painter, tones());
    if (!keyline && (m_look.style() != FaceStyle::PanelPlate || m_look.fan))
        paintOutline(painter);
    painter.restore();
}

} // namespace gaugectl
