/*
 * Turns the stored payloads of a gauge state into a GaugeLook whose codes, flags and numbers are
 * ready to draw with. GaugeLook::fromState walks the elements, and lookOf copies each drawn
 * payload, settles its flags and passes it to the hold overload for its look, while layerOf does
 * the same for the control layer. What the payload alone cannot tell, such as motion, zone, label
 * text or the fan form, is attached afterwards from the element's kind and from LookExtras. The
 * look methods then derive shares, fractions, colours and enums on demand, and they count on the
 * holds having run first.
 */
#include "gaugectl/core/GaugeLook.h"

#include "gaugectl/core/LookTuning.h"
#include "gaugectl/format/GaugeFields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace gaugectl {

namespace {

// A stored number as drawn: held to [lo, hi], and fallback where it is not a number at all.
double sane(double value, double lo, double hi, double fallback)
{
    // NaN has to be caught first, because every comparison with it is false and std::clamp would
    // hand it straight back. An infinity is a number here and lands on the nearer bound.
    return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
}

double length(double value)
{
    return sane(value, 0.0, look::kLongestLength, 0.0);
}

// Unlike length, a radius may be negative, so -5 stays -5 here where length would make it 0.
double radius(double value)
{
    return sane(value, -look::kLongestLength, look::kLongestLength, 0.0);
}

// A template so that float and double fields share one rule; the bounds are applied in double and
// the result is narrowed back to the field's own type.
template <typename T>
void holdLength(T& value)
{
    value = static_cast<T>(length(value));
}

template <typename T>
void holdRadius(T& value)
{
    value = static_cast<T>(radius(value));
}

// A stored flag as drawn: 1 is set, any other value is not. The table says which fields are flags.
void holdFlags(uint32_t kind, gaugectl::format::Payload& payload)
{
    for (const gaugectl::format::PayloadField& f : gaugectl::format::payloadFields(kind)) {
        if (f.form != gaugectl::format::FieldForm::Flag)
            continue;
        // The reference holds a pointer into payload, so writing through it changes the caller's
        // copy in place. A field whose reference is not a uint32_t pointer is left as it is.
        const gaugectl::format::FieldRef ref = f.ref(payload);
        if (uint32_t* const* flag = std::get_if<uint32_t*>(&ref))
            **flag = **flag == 1 ? 1 : 0;
    }
}

// Each hold below keeps a look's numbers where "Stored numbers out of reason" says.

void hold(PointerLook& look, bool needle)
{
    holdLength(look.outline.width);
    look.fillOpacity = static_cast<float>(sane(look.fillOpacity, 0.0, 100.0, 100.0));
    look.outlineOpacity = static_cast<float>(sane(look.outlineOpacity, 0.0, 100.0, 100.0));
    look.shadowRight = static_cast<float>(sane(look.shadowRight, -look::kLongestShadow, look::kLongestShadow, 0.0));
    look.shadowDown = static_cast<float>(sane(look.shadowDown, -look::kLongestShadow, look::kLongestShadow, 0.0));
    holdLength(look.width);
    // The cap has no length of its own: its payload ends before the needle's.
    look.length = needle ? radius(look.length) : 0.0;
    look.tipLength = needle ? radius(look.tipLength) : 0.0;
}

void hold(BandLook& look)
{
    // Shares held at 0 or above keep insideShare and outsideShare between 0 and 1 when they divide
    // by the sum.
    look.insidePercent = sane(look.insidePercent, 0.0, look::kLargestValue, 0.0);
    look.outsidePercent = sane(look.outsidePercent, 0.0, look::kLargestValue, 0.0);
    look.firstValue = sane(look.firstValue, -look::kLargestValue, look::kLargestValue, 0.0);
    // The bound is doubled because a span can run from one end of the value range to the other,
    // from -kLargestValue to +kLargestValue.
    look.valueSpan = sane(look.valueSpan, -2 * look::kLargestValue, 2 * look::kLargestValue, 0.0);
    holdLength(look.outline.width);
    holdLength(look.startWidth);
    // A band that is not tapered keeps its start width throughout.
    look.endWidth = look.tapered == 1 ? length(look.endWidth) : look.startWidth;
    // The end width above copies startWidth, so startWidth must be held before it.
    holdLength(look.radius);
}

void hold(LabelsLook& look)
{
    holdLength(look.textSize);
    holdRadius(look.innerRadius);
    look.decimals = std::min<uint32_t>(look.decimals, 6);
}

void hold(MarksLook& look)
{
    holdLength(look.outline.width);
    // A stored 0 becomes 1, which leaves the major interval whole.
    look.subdivisions = std::clamp<uint32_t>(look.subdivisions, 1, 100);
    holdLength(look.width);
    holdLength(look.length);
    holdLength(look.radius);
}

void hold(BackgroundLook& look)
{
    holdLength(look.outline.width);
    holdLength(look.rimWidth);
    // Tested with isfinite instead of going through sane, so an infinite light reads as 0 and not
    // as full strength.
    look.light = std::isfinite(look.light) ? std::clamp(look.light, 0.0, 1.0) : 0.0;
}

// An element's look: its payload with its flags and numbers held, and what it derives from its kind.
template <typename Look, typename Stored, typename... Kind>
Look lookOf(const gaugectl::format::Element& element, Kind... kind)
{
    // Works on a copy, so the state stays as read. Only the Stored base of the look is assigned;
    // members the look adds keep their defaults until fromState fills them. The payload must hold
    // Stored, or std::get throws, which is why fromState tests the alternative before each call.
    // The kind arguments go on to hold; only the PointerLook overload takes one.
    gaugectl::format::Payload payload = element.payload;
    holdFlags(element.kind, payload);
    Look look;
    static_cast<Stored&>(look) = std::get<Stored>(std::move(payload));
    hold(look, kind...);
    return look;
}

// The dial rectangle and the scale as drawn. A dial that is not a number at all fills the control;
// the scale turns at most once round, and its values stay where a double still tells neighbours
// apart.
gaugectl::format::LayerPayload layerOf(const gaugectl::format::LayerPayload& p)
{
    // Starts from a full copy, so fields not named below pass through unchanged.
    gaugectl::format::LayerPayload layer = p;
    const auto percent = [](float value, double lo, double hi, double fallback) {
        return static_cast<float>(sane(value, lo, hi, fallback));
    };
    layer.left = percent(p.left, -look::kDialFarthestPercent, look::kDialFarthestPercent, 0.0);
    layer.top = percent(p.top, -look::kDialFarthestPercent, look::kDialFarthestPercent, 0.0);
    layer.width = percent(p.width, 0.0, look::kDialLargestPercent, 100.0);
    layer.height = percent(p.height, 0.0, look::kDialLargestPercent, 100.0);
    // An infinite angle also becomes 0, since its remainder would be NaN. Angles within one turn
    // stay as stored, so 300 remains 300, while 450 becomes 90 and 700 becomes -20.
    if (!std::isfinite(p.startAngle))
        layer.startAngle = 0.0;
    else if (std::abs(p.startAngle) > 360.0)
        layer.startAngle = std::remainder(p.startAngle, 360.0);
    // The sweep is clamped and not wrapped: 720 becomes a full turn of 360, where a remainder
    // would collapse it to 0.
    layer.sweep = sane(p.sweep, -360.0, 360.0, 0.0);
    // Each end is bounded by itself; nothing here puts minimum below maximum.
    layer.minimum = sane(p.minimum, -look::kLargestValue, look::kLargestValue, 0.0);
    layer.maximum = sane(p.maximum, -look::kLargestValue, look::kLargestValue, 0.0);
    return layer;
}

} // namespace

OutlineLook outlineOf(const gaugectl::format::OutlineRun& run)
{
    // The width passes through unchanged, so it is bounded only where the run comes from a look
    // that has been held.
    return {outlineStyleFromCode(run.style), run.width, colorFromArgb(run.color)};
}

FillLook fillOf(const gaugectl::format::FillRun& run)
{
    return {fillTypeFromCode(run.type), colorFromArgb(run.color1), colorFromArgb(run.color2)};
}

NeedleShape PointerLook::needleShape() const
{
    return needleShapeFromCode(shape);
}

double PointerLook::fillAlpha() const
{
    // With the opacity held to 0 to 100 this lies between 0 and 1; 40 gives 0.4.
    return fillOpacity / 100.0;
}

double PointerLook::outlineAlpha() const
{
    return outlineOpacity / 100.0;
}

QPointF PointerLook::shadowOffset() const
{
    return {shadowRight, shadowDown};
}

// Both shares of nothing centre the band.
double BandLook::insideShare() const
{
    // Only the ratio counts, so the two need not add up to 100: 30 inside and 10 outside give 30 /
    // 40 = 0.75. The test on the sum also avoids dividing 0 by 0.
    const double shares = insidePercent + outsidePercent;
    return shares > 0 ? insidePercent / shares : 0.5;
}

double BandLook::outsideShare() const
{
    // Uses the same sum and the same fallback as insideShare, which is what makes the two add up
    // to 1; change them together. For 30 and 10 this gives 0.25.
    const double shares = insidePercent + outsidePercent;
    return shares > 0 ? outsidePercent / shares : 0.5;
}

QString LabelsLook::family() const
{
    return QString::fromStdString(fontFace);
}

QColor LabelsLook::color() const
{
    return colorFromArgb(textColor);
}

double LabelsLook::minimumGap() const
{
    return minimumGapPercent / 100.0;
}

MarkPlacement MarksLook::markPlacement() const
{
    return markPlacementFromCode(placement);
}

OutlineLook BackgroundLook::outlineLook() const
{
    return outlineOf(outline);
}

FillLook BackgroundLook::faceLook() const
{
    // Reads the same three fields as fillOf, but from the face run, which also carries a style and
    // an accent.
    return {fillTypeFromCode(face.type), colorFromArgb(face.color1), colorFromArgb(face.color2)};
}

// In the round form the face run carries a third colour; in the fan form the run ends as a fill run
// does (100), and the face's first colour stands in.
QColor BackgroundLook::accent() const
{
    // Relies on fan, which fromState sets from the element's kind only after lookOf has returned.
    return fan ? colorFromArgb(face.color1) : colorFromArgb(face.accent);
}

FaceStyle BackgroundLook::style() const
{
    return faceStyleFromIndex(face.style);
}

FillLook BackgroundLook::rimLook() const
{
    return fillOf(rim);
}

QColor colorFromArgb(gaugectl::format::Argb argb)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore:
    // 0x80FF0000 stays a half transparent red.
    return QColor::fromRgba(argb);
}

FaceStyle faceStyleFromIndex(uint32_t index)
{
    // The stored indices have gaps and the enumerators are numbered without them, so a cast would
    // pick the wrong style: 7 is WarmFace here, but the enumerator with value 7 is DarkHub. Index
    // 3 reaches Satin through the default, as do the unlisted ones such as 6 or 10.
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
    // A switch and not a cast, so that a code with no enumerator, such as 2, becomes Flat and no
    // value outside the enum gets through.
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
    // The stored code 2 has no case of its own and takes the default with the unknown codes.
    switch (code) {
    case 0: return NeedleShape::Disc;
    case 1: return NeedleShape::Bar;
    default: return NeedleShape::Tapered;
    }
}

GaugeLook GaugeLook::fromState(const gaugectl::format::GaugeState& state, const LookExtras& extras)
{
    GaugeLook look;
    std::vector<LayerItem> backgrounds, scaleBands, ranges, marks, labels;
    // The stream lists drawn elements front to back; static layers paint back to front by kind.
    for (auto it = state.elements.rbegin(); it != state.elements.rend(); ++it) {
        const gaugectl::format::Element& e = *it;
        // Turns the reverse iterator back into the element's stream position, the key of the maps
        // in extras. With three elements the first pass gives 3 - 1 = 2, the last element.
        const size_t index = static_cast<size_t>(state.elements.rend() - it) - 1;
        if (const auto* layer = std::get_if<gaugectl::format::LayerPayload>(&e.payload)) {
            look.layer = layerOf(*layer);   // the first layer in stream order wins: this loop runs backwards
            look.hasLayer = true;
            const auto scale = extras.scales.find(index);
            // The mapping is checked against the bounded range, so layerOf must have run. It is
            // assigned anew for each layer, so a mapping from a layer later in the stream does not
            // linger beside the winning one.
            look.scale = scale != extras.scales.end() && !scale->second.problem(look.layer.minimum, look.layer.maximum)
                ? scale->second
                : ScaleMapping {};
        } else if (std::holds_alternative<format::PointerPayload>(e.payload)) {
            // A pointer payload of any other kind is not drawn.
            if (e.kind == format::kKindNeedle || e.kind == format::kKindCap) {
                const bool needle = e.kind == format::kKindNeedle;
                auto& pointers = needle ? look.needles : look.caps;
                // Inserting at the front undoes the backward walk and restores stream order. It
                // also makes front() the element just added, which the lines below fill in.
                pointers.insert(pointers.begin(), lookOf<PointerLook, format::PointerPayload>(e, needle));
                pointers.front().instanceName = e.instanceName;
                // Motions and follows apply to needles only; an entry at a cap's position is
                // ignored.
                if (const auto motion = extras.motions.find(index); needle && motion != extras.motions.end())
                    pointers.front().motion = motion->second;
                if (const auto follow = extras.follows.find(index); needle && follow != extras.follows.end())
                    pointers.front().follows = follow->second;
            }
        } else if (std::holds_alternative<format::BandPayload>(e.payload)) {
            auto& order = e.kind == format::kKindScaleBackground ? scaleBands : ranges;
            // The size is taken before the look is pushed, so it is the index the look is about to
            // get. The label, mark and background branches depend on the same order.
            order.push_back({LayerItem::Kind::Band, look.bands.size()});
            look.bands.push_back(lookOf<BandLook, format::BandPayload>(e));
            look.bands.back().scaleBackground = e.kind == format::kKindScaleBackground;
            if (const auto zone = extras.zones.find(index); zone != extras.zones.end())
                look.bands.back().zone = zone->second;
        } else if (std::holds_alternative<format::LabelsPayload>(e.payload)) {
            labels.push_back({LayerItem::Kind::Labels, look.labels.size()});
            look.labels.push_back(lookOf<LabelsLook, format::LabelsPayload>(e));
            if (const auto text = extras.labelTexts.find(index); text != extras.labelTexts.end())
                look.labels.back().text = text->second;
        } else if (std::holds_alternative<format::MarksPayload>(e.payload)) {
            marks.push_back({LayerItem::Kind::Marks, look.marks.size()});
            look.marks.push_back(lookOf<MarksLook, format::MarksPayload>(e));
        } else if (std::holds_alternative<format::BackgroundPayload>(e.payload)) {
            backgrounds.push_back({LayerItem::Kind::Background, look.backgrounds.size()});
            look.backgrounds.push_back(lookOf<BackgroundLook, format::BackgroundPayload>(e));
            look.backgrounds.back().fan = e.kind == format::kKindBackgroundAlt;
        }
    }
    // Both kinds of band share one vector, and these groups alone separate them. For a stream of
    // range, scale background, range, the backward walk stores them at 2, 1 and 0, and the bands
    // are painted 1, 0, 2. The items are plain indices, so reordering a look's vectors later would
    // break staticOrder. Needles and caps are not listed in it.
    for (const auto* group : {&backgrounds, &scaleBands, &ranges, &marks, &labels})
        look.staticOrder.insert(look.staticOrder.end(), group->begin(), group->end());
    return look;
}

} // namespace gaugectl
