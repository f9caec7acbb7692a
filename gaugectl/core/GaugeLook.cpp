#include "gaugectl/core/GaugeLook.h"

#include "binfmt/Reader.h"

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

OutlineLook outlineOf(const gaugefmt::OutlineRun& run)
{
    return {outlineStyleFromCode(run.style), length(run.width), colorFromArgb(run.color)};
}

FillLook fillOf(const gaugefmt::FillRun& run)
{
    return {fillTypeFromCode(run.type), colorFromArgb(run.color1), colorFromArgb(run.color2)};
}

PointerLook pointerOf(const gaugefmt::Element& element, const gaugefmt::PointerPayload& p, bool needle)
{
    PointerLook look;
    look.instanceName = element.instanceName;
    look.shape = needleShapeFromCode(p.word60);
    look.outline = outlineOf(p.outline);
    look.fill = fillOf(p.fill);
    look.fillOpacity = sane(p.f80 / 100.0, 0.0, 1.0, 1.0);
    look.outlineOpacity = sane(p.f84 / 100.0, 0.0, 1.0, 1.0);
    look.shadow = p.word88 == 1;
    look.shadowOffset = QPointF(sane(p.f92, -look::kLongestShadow, look::kLongestShadow, 0.0),
                                sane(p.f96, -look::kLongestShadow, look::kLongestShadow, 0.0));
    look.shadowColor = colorFromArgb(p.color100);
    look.width = length(p.d104);
    if (needle) {
        look.length = radius(p.d112);
        look.tipLength = radius(p.d120);
    }
    return look;
}

BandLook bandOf(const gaugefmt::BandPayload& p)
{
    BandLook look;
    look.tapered = p.word20 == 1;
    const double inside = sane(p.d24, 0.0, look::kLargestValue, 0.0);
    const double outside = sane(p.d32, 0.0, look::kLargestValue, 0.0);
    const double shares = inside + outside;
    look.insideShare = shares > 0 ? inside / shares : 0.5;
    look.outsideShare = shares > 0 ? outside / shares : 0.5;
    look.firstValue = sane(p.d56, -look::kLargestValue, look::kLargestValue, 0.0);
    look.valueSpan = sane(p.d64, -2 * look::kLargestValue, 2 * look::kLargestValue, 0.0);
    look.outline = outlineOf(p.outline);
    look.fill = fillOf(p.fill);
    look.startWidth = length(p.d112);
    look.endWidth = look.tapered ? length(p.d128) : look.startWidth;
    look.radius = length(p.d120);
    look.baseLine = p.word136 == 1;
    return look;
}

LabelsLook labelsOf(const gaugefmt::LabelsPayload& p)
{
    LabelsLook look;
    look.family = QString::fromStdString(p.fontFace);
    look.color = colorFromArgb(p.textColor);
    look.textSize = length(p.textSize);
    look.bold = p.word12 == 1;
    look.innerRadius = radius(p.d16);
    look.decimals = static_cast<int>(std::min<uint32_t>(p.word24, 6));
    look.orientation = static_cast<int>(p.word28);
    look.minimumGap = p.word32 / 100.0;
    look.turn = static_cast<double>(p.word36);
    look.showFirst = p.word40 == 1;
    look.showLast = p.word44 == 1;
    return look;
}

MarksLook marksOf(const gaugefmt::MarksPayload& p)
{
    MarksLook look;
    look.outline = outlineOf(p.outline);
    look.fill = fillOf(p.fill);
    look.placement = markPlacementFromCode(p.word60);
    look.includeEnds = p.word64 == 1;
    look.subdivisions = static_cast<int>(std::clamp<uint32_t>(p.word68, 1, 100));
    look.onSubdivisions = p.word72 == 1;
    look.minimumSpacing = p.word76;
    look.width = length(p.d80);
    look.length = length(p.d88);
    look.radius = length(p.d96);
    look.visible = p.word104 == 1;
    look.antialiased = p.word108 == 1;
    look.snapped = p.word112 == 1;
    return look;
}

BackgroundLook backgroundOf(uint32_t kind, const gaugefmt::BackgroundPayload& p)
{
    BackgroundLook look;
    look.fan = kind == gaugefmt::kKindBackgroundAlt;
    look.outline = outlineOf(p.outline);
    look.face = {fillTypeFromCode(p.word44), colorFromArgb(p.color48), colorFromArgb(p.color52)};
    // In the round form the face run carries a third colour and the style index; in the fan form
    // the run ends as a fill run does (100) and the style is 3.
    look.accent = look.fan ? look.face.first : colorFromArgb(p.word56);
    look.style = faceStyleFromIndex(p.word60);
    look.rim = fillOf(p.fill);
    look.hasRim = p.word88 == 1;
    look.rimWidth = length(p.d92);
    // The eight bytes are a double, stored little-endian as every field is.
    static_assert(std::tuple_size_v<decltype(p.bytes100)> == sizeof(double));
    const double light = binfmt::f64At(p.bytes100, 0).value_or(0.0);
    look.light = std::isfinite(light) ? std::clamp(light, 0.0, 1.0) : 0.0;
    return look;
}

// The dial rectangle and the scale as drawn. A dial that is not a number at all fills the control;
// the scale turns at most once round, and its values stay where a double still tells neighbours
// apart.
gaugefmt::LayerPayload layerOf(const gaugefmt::LayerPayload& p)
{
    gaugefmt::LayerPayload layer = p;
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

QColor colorFromArgb(gaugefmt::Argb argb)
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

GaugeLook GaugeLook::fromState(const gaugefmt::GaugeState& state)
{
    GaugeLook look;
    std::vector<LayerItem> backgrounds, scaleBands, ranges, marks, labels;
    // The stream lists drawn elements front to back; static layers paint back to front by kind.
    for (auto it = state.elements.rbegin(); it != state.elements.rend(); ++it) {
        const gaugefmt::Element& e = *it;
        if (const auto* layer = std::get_if<gaugefmt::LayerPayload>(&e.payload)) {
            look.layer = layerOf(*layer);   // the first layer in stream order wins: this loop runs backwards
            look.hasLayer = true;
        } else if (const auto* pointer = std::get_if<gaugefmt::PointerPayload>(&e.payload)) {
            if (e.kind == gaugefmt::kKindNeedle)
                look.needles.insert(look.needles.begin(), pointerOf(e, *pointer, true));
            else if (e.kind == gaugefmt::kKindCap)
                look.caps.insert(look.caps.begin(), pointerOf(e, *pointer, false));
        } else if (const auto* band = std::get_if<gaugefmt::BandPayload>(&e.payload)) {
            auto& order = e.kind == gaugefmt::kKindScaleBackground ? scaleBands : ranges;
            order.push_back({LayerItem::Kind::Band, look.bands.size()});
            look.bands.push_back(bandOf(*band));
            look.bands.back().scaleBackground = e.kind == gaugefmt::kKindScaleBackground;
        } else if (const auto* text = std::get_if<gaugefmt::LabelsPayload>(&e.payload)) {
            labels.push_back({LayerItem::Kind::Labels, look.labels.size()});
            look.labels.push_back(labelsOf(*text));
        } else if (const auto* m = std::get_if<gaugefmt::MarksPayload>(&e.payload)) {
            marks.push_back({LayerItem::Kind::Marks, look.marks.size()});
            look.marks.push_back(marksOf(*m));
        } else if (const auto* bg = std::get_if<gaugefmt::BackgroundPayload>(&e.payload)) {
            backgrounds.push_back({LayerItem::Kind::Background, look.backgrounds.size()});
            look.backgrounds.push_back(backgroundOf(e.kind, *bg));
        }
    }
    for (const auto* group : {&backgrounds, &scaleBands, &ranges, &marks, &labels})
        look.staticOrder.insert(look.staticOrder.end(), group->begin(), group->end());
    return look;
}

} // namespace gaugectl
