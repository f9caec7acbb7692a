#include "gaugectl/core/GaugeLook.h"

#include "gaugectl/core/LookTuning.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gaugectl {

namespace {

// A stored number as drawn: held to [lo, hi], and fallback where it is not a number at all.
double sane(double value, double lo, double hi, double fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
}

double length(double value)
{
    return sane(value, 0.0, look::kLongestLength, 0.0);
}

double radius(double value)
{
    return sane(value, -look::kLongestLength, look::kLongestLength, 0.0);
}

OutlineLook outlineOf(const gaugectl::format::OutlineRun& run)
{
    return {outlineStyleFromCode(run.style), length(run.width), colorFromArgb(run.color)};
}

FillLook fillOf(const gaugectl::format::FillRun& run)
{
    return {fillTypeFromCode(run.type), colorFromArgb(run.color1), colorFromArgb(run.color2)};
}

PointerLook pointerOf(const gaugectl::format::Element& element, const gaugectl::format::PointerPayload& p, bool needle)
{
    PointerLook look;
    look.instanceName = element.instanceName;
    look.shape = needleShapeFromCode(p.shape);
    look.outline = outlineOf(p.outline);
    look.fill = fillOf(p.fill);
    look.fillOpacity = sane(p.fillOpacity / 100.0, 0.0, 1.0, 1.0);
    look.outlineOpacity = sane(p.outlineOpacity / 100.0, 0.0, 1.0, 1.0);
    look.shadow = p.castsShadow == 1;
    look.shadowOffset = QPointF(sane(p.shadowRight, -look::kLongestShadow, look::kLongestShadow, 0.0),
                                sane(p.shadowDown, -look::kLongestShadow, look::kLongestShadow, 0.0));
    look.shadowColor = colorFromArgb(p.shadowColor);
    look.width = length(p.width);
    if (needle) {
        look.length = radius(p.length);
        look.tipLength = radius(p.tipLength);
    }
    return look;
}

BandLook bandOf(const gaugectl::format::BandPayload& p)
{
    BandLook look;
    look.tapered = p.tapered == 1;
    const double inside = sane(p.insidePercent, 0.0, look::kLargestValue, 0.0);
    const double outside = sane(p.outsidePercent, 0.0, look::kLargestValue, 0.0);
    const double shares = inside + outside;
    look.insideShare = shares > 0 ? inside / shares : 0.5;
    look.outsideShare = shares > 0 ? outside / shares : 0.5;
    look.firstValue = sane(p.firstValue, -look::kLargestValue, look::kLargestValue, 0.0);
    look.valueSpan = sane(p.valueSpan, -2 * look::kLargestValue, 2 * look::kLargestValue, 0.0);
    look.outline = outlineOf(p.outline);
    look.fill = fillOf(p.fill);
    look.startWidth = length(p.startWidth);
    look.endWidth = look.tapered ? length(p.endWidth) : look.startWidth;
    look.radius = length(p.radius);
    look.baseLine = p.baseLine == 1;
    return look;
}

LabelsLook labelsOf(const gaugectl::format::LabelsPayload& p)
{
    LabelsLook look;
    look.family = QString::fromStdString(p.fontFace);
    look.color = colorFromArgb(p.textColor);
    look.textSize = length(p.textSize);
    look.bold = p.bold == 1;
    look.innerRadius = radius(p.innerRadius);
    look.decimals = static_cast<int>(std::min<uint32_t>(p.decimals, 6));
    look.orientation = static_cast<int>(p.orientation);
    look.minimumGap = p.minimumGapPercent / 100.0;
    look.turn = static_cast<double>(p.turn);
    look.showFirst = p.showFirst == 1;
    look.showLast = p.showLast == 1;
    return look;
}

MarksLook marksOf(const gaugectl::format::MarksPayload& p)
{
    MarksLook look;
    look.outline = outlineOf(p.outline);
    look.fill = fillOf(p.fill);
    look.placement = markPlacementFromCode(p.placement);
    look.includeEnds = p.includeEnds == 1;
    look.subdivisions = static_cast<int>(std::clamp<uint32_t>(p.subdivisions, 1, 100));
    look.onSubdivisions = p.onSubdivisions == 1;
    look.minimumSpacing = p.minimumSpacing;
    look.width = length(p.width);
    look.length = length(p.length);
    look.radius = length(p.radius);
    look.visible = p.visible == 1;
    look.antialiased = p.antialiased == 1;
    look.snapped = p.snapped == 1;
    return look;
}

BackgroundLook backgroundOf(uint32_t kind, const gaugectl::format::BackgroundPayload& p)
{
    BackgroundLook look;
    look.fan = kind == gaugectl::format::kKindBackgroundAlt;
    look.outline = outlineOf(p.outline);
    look.face = {fillTypeFromCode(p.face.type), colorFromArgb(p.face.color1), colorFromArgb(p.face.color2)};
    // In the round form the face run carries a third colour and the style index; in the fan form
    // the run ends as a fill run does (100) and the style is 3.
    look.accent = look.fan ? look.face.first : colorFromArgb(p.face.accent);
    look.style = faceStyleFromIndex(p.face.style);
    look.rim = fillOf(p.rim);
    look.hasRim = p.rimDrawn == 1;
    look.rimWidth = length(p.rimWidth);
    look.light = std::isfinite(p.light) ? std::clamp(p.light, 0.0, 1.0) : 0.0;
    return look;
}

// The dial rectangle and the scale as drawn. A dial that is not a number at all fills the control;
// the scale turns at most once round, and its values stay where a double still tells neighbours
// apart.
gaugectl::format::LayerPayload layerOf(const gaugectl::format::LayerPayload& p)
{
    gaugectl::format::LayerPayload layer = p;
    const auto percent = [](float value, double lo, double hi, double fallback) {
        return static_cast<float>(sane(value, lo, hi, fallback));
    };
    layer.left = percent(p.left, -look::kDialFarthestPercent, look::kDialFarthestPercent, 0.0);
    layer.top = percent(p.top, -look::kDialFarthestPercent, look::kDialFarthestPercent, 0.0);
    layer.width = percent(p.width, 0.0, look::kDialLargestPercent, 100.0);
    layer.height = percent(p.height, 0.0, look::kDialLargestPercent, 100.0);
    if (!std::isfinite(p.startAngle))
        layer.startAngle = 0.0;
    else if (std::abs(p.startAngle) > 360.0)
        layer.startAngle = std::remainder(p.startAngle, 360.0);
    layer.sweep = sane(p.sweep, -360.0, 360.0, 0.0);
    layer.minimum = sane(p.minimum, -look::kLargestValue, look::kLargestValue, 0.0);
    layer.maximum = sane(p.maximum, -look::kLargestValue, look::kLargestValue, 0.0);
    return layer;
}

} // namespace

QColor colorFromArgb(gaugectl::format::Argb argb)
{
    return QColor::fromRgba(argb);
}

FaceStyle faceStyleFromIndex(uint32_t index)
{
    switch (index) {
    case 0: return FaceStyle::Flat;
    case 1: return FaceStyle::ChromeRing;
    case 2: return FaceStyle::BevelledBezel;
    case 4: return FaceStyle::GlassDome;
    case 5: return FaceStyle::DoubleRing;
    case 7: return FaceStyle::WarmFace;
    case 8: return FaceStyle::DarkHub;
    case 9: return FaceStyle::KnurledBezel;
    case 17: return FaceStyle::PanelPlate;
    case 18: return FaceStyle::Sunken;
    case 19: return FaceStyle::AccentRing;
    default: return FaceStyle::Satin;
    }
}

OutlineStyle outlineStyleFromCode(uint32_t code)
{
    return code == 5 ? OutlineStyle::Keyline : OutlineStyle::OverFill;
}

FillType fillTypeFromCode(uint32_t code)
{
    switch (code) {
    case 1: return FillType::LitAcross;
    case 3: return FillType::AlongRun;
    case 7: return FillType::AlongLength;
    case 8: return FillType::Metallic;
    default: return FillType::Flat;
    }
}

MarkPlacement markPlacementFromCode(uint32_t code)
{
    switch (code) {
    case 1: return MarkPlacement::Outward;
    case 2: return MarkPlacement::Centred;
    default: return MarkPlacement::Inward;
    }
}

NeedleShape needleShapeFromCode(uint32_t code)
{
    switch (code) {
    case 0: return NeedleShape::Disc;
    case 1: return NeedleShape::Bar;
    default: return NeedleShape::Tapered;
    }
}

GaugeLook GaugeLook::fromState(const gaugectl::format::GaugeState& state)
{
    GaugeLook look;
    std::vector<LayerItem> backgrounds, scaleBands, ranges, marks, labels;
    // The stream lists drawn elements front to back; static layers paint back to front by kind.
    for (auto it = state.elements.rbegin(); it != state.elements.rend(); ++it) {
        const gaugectl::format::Element& e = *it;
        if (const auto* layer = std::get_if<gaugectl::format::LayerPayload>(&e.payload)) {
            look.layer = layerOf(*layer);   // the first layer in stream order wins: this loop runs backwards
            look.hasLayer = true;
        } else if (const auto* pointer = std::get_if<gaugectl::format::PointerPayload>(&e.payload)) {
            if (e.kind == gaugectl::format::kKindNeedle)
                look.needles.insert(look.needles.begin(), pointerOf(e, *pointer, true));
            else if (e.kind == gaugectl::format::kKindCap)
                look.caps.insert(look.caps.begin(), pointerOf(e, *pointer, false));
        } else if (const auto* band = std::get_if<gaugectl::format::BandPayload>(&e.payload)) {
            auto& order = e.kind == gaugectl::format::kKindScaleBackground ? scaleBands : ranges;
            order.push_back({LayerItem::Kind::Band, look.bands.size()});
            look.bands.push_back(bandOf(*band));
            look.bands.back().scaleBackground = e.kind == gaugectl::format::kKindScaleBackground;
        } else if (const auto* text = std::get_if<gaugectl::format::LabelsPayload>(&e.payload)) {
            labels.push_back({LayerItem::Kind::Labels, look.labels.size()});
            look.labels.push_back(labelsOf(*text));
        } else if (const auto* m = std::get_if<gaugectl::format::MarksPayload>(&e.payload)) {
            marks.push_back({LayerItem::Kind::Marks, look.marks.size()});
            look.marks.push_back(marksOf(*m));
        } else if (const auto* bg = std::get_if<gaugectl::format::BackgroundPayload>(&e.payload)) {
            backgrounds.push_back({LayerItem::Kind::Background, look.backgrounds.size()});
            look.backgrounds.push_back(backgroundOf(e.kind, *bg));
        }
    }
    for (const auto* group : {&backgrounds, &scaleBands, &ranges, &marks, &labels})
        look.staticOrder.insert(look.staticOrder.end(), group->begin(), group->end());
    return look;
}

} // namespace gaugectl
