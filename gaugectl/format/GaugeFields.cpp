#include "gaugectl/format/GaugeFields.h"

#include "gaugectl/format/GaugeStream.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace gaugectl::format {

namespace {

// ---- Building rows -----------------------------------------------------------------------------

// The struct that holds a field: the owner itself, or the owner's payload alternative.
template <typename Part, typename Owner>
auto& partOf(Owner& owner)
{
    if constexpr (std::is_same_v<std::remove_const_t<Owner>, Part>)
        return owner;
    else
        return std::get<Part>(owner);
}

template <typename T>
FieldRef refTo(T& value)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>)
        return &value;
    else
        return std::span<uint8_t>(value);
}

template <typename T>
ConstFieldRef refTo(const T& value)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>)
        return &value;
    else
        return std::span<const uint8_t>(value);
}

template <typename C, typename T>
C classOf(T C::*);

// The member that a path of member pointers leads to from value.
template <typename T>
constexpr T& follow(T& value)
{
    return value;
}

template <typename T, typename M, typename... Rest>
constexpr auto& follow(T& value, M member, Rest... rest)
{
    return follow(value.*member, rest...);
}

template <typename Owner, auto First, auto... Rest>
FieldRef fieldRef(Owner& owner)
{
    using Part = decltype(classOf(First));
    return refTo(follow(partOf<Part>(owner), First, Rest...));
}

template <typename Owner, auto First, auto... Rest>
ConstFieldRef constFieldRef(const Owner& owner)
{
    using Part = decltype(classOf(First));
    return refTo(follow(partOf<Part>(owner), First, Rest...));
}

// What an entry says besides where its value lives, set in the table as
// FieldDecl("name").key("key").unit("U").about("...").
struct FieldDecl {
private:
    // Defined before its callers, so that every compiler can evaluate them as constants.
    template <typename T, typename V>
    constexpr FieldDecl with(T FieldDecl::*member, V value) const
    {
        FieldDecl copy = *this;
        copy.*member = value;
        return copy;
    }

public:
    constexpr explicit FieldDecl(std::string_view name) : name(name) {}
    constexpr FieldDecl in(std::string_view value) const { return with(&FieldDecl::group, value); }
    constexpr FieldDecl key(std::string_view value) const { return with(&FieldDecl::jsonKey, value); }
    // A former JSON key, still read: a field whose meaning became known keeps its offset key here.
    constexpr FieldDecl was(std::string_view value) const { return with(&FieldDecl::oldKey, value); }
    constexpr FieldDecl form(FieldForm value) const { return with(&FieldDecl::shown, value); }
    constexpr FieldDecl choices(const FieldChoices& value) const { return with(&FieldDecl::choiceSet, &value); }
    constexpr FieldDecl unit(std::string_view value) const { return with(&FieldDecl::unitName, value); }
    constexpr FieldDecl usual(uint32_t value) const { return with(&FieldDecl::hasUsual, true).with(&FieldDecl::usualValue, value); }
    constexpr FieldDecl about(std::string_view value) const { return with(&FieldDecl::description, value); }

    std::string_view name;
    std::string_view group;
    std::string_view jsonKey;
    std::string_view oldKey;
    FieldForm shown = FieldForm::Number;
    const FieldChoices* choiceSet = nullptr;
    std::string_view unitName;
    bool hasUsual = false;
    uint32_t usualValue = 0;
    std::string_view description;

};

// A row for the member at First.Rest...: its stored type and size follow from the member's type;
// join() fills in the offset.
template <typename Owner, auto First, auto... Rest>
constexpr Field<Owner> field(const FieldDecl& s, StoredType text = StoredType::Text, uint32_t textSize = 0)
{
    using Part = decltype(classOf(First));
    using Member = std::remove_cvref_t<decltype(follow(std::declval<Part&>(), First, Rest...))>;
    Field<Owner> f;
    if constexpr (std::is_same_v<Member, uint32_t>)
        f.stored = StoredType::U32, f.size = 4;
    else if constexpr (std::is_same_v<Member, float>)
        f.stored = StoredType::F32, f.size = 4;
    else if constexpr (std::is_same_v<Member, double>)
        f.stored = StoredType::F64, f.size = 8;
    else if constexpr (std::is_same_v<Member, std::string>)
        f.stored = text, f.size = textSize;
    else
        f.stored = StoredType::Bytes, f.size = uint32_t(std::tuple_size_v<Member>);
    f.name = s.name;
    f.group = s.group;
    f.key = s.jsonKey;
    f.oldKey = s.oldKey;
    f.form = s.shown;
    f.choices = s.choiceSet;
    f.unit = s.unitName;
    f.hasUsual = s.hasUsual;
    f.usual = s.usualValue;
    f.description = s.description;
    f.ref = &fieldRef<Owner, First, Rest...>;
    f.cref = &constFieldRef<Owner, First, Rest...>;
    return f;
}

template <typename T>
struct RowCount : std::integral_constant<size_t, 1> {};
template <typename T, size_t N>
struct RowCount<std::array<T, N>> : std::integral_constant<size_t, N> {};

template <typename T, typename Out>
constexpr void append(Out& out, size_t& at, const T& row)
{
    out[at++] = row;
}
template <typename T, size_t N, typename Out>
constexpr void append(Out& out, size_t& at, const std::array<T, N>& rows)
{
    for (const T& row : rows)
        out[at++] = row;
}

// Rows and runs of rows in stream order, each row's offset the sum of the sizes before it (after
// a Text field, counted again from the byte after its NUL).
template <typename Owner, typename... Parts>
constexpr auto join(const Parts&... parts)
{
    std::array<Field<Owner>, (RowCount<Parts>::value + ...)> out {};
    size_t at = 0;
    (append(out, at, parts), ...);
    uint32_t offset = 0;
    for (Field<Owner>& f : out) {
        f.offset = offset;
        offset = f.stored == StoredType::Text ? 0 : offset + f.size;
    }
    return out;
}

// ---- Kinds -------------------------------------------------------------------------------------

constexpr std::array<ElementKind, 10> kKinds { {
    { kKindRoot, kCategoryRoot, 1, kRootPayloadSize, "root", "root",
      "The root element: the control's rectangle in pixels; its size is the gauge's logical size." },
    { kKindLayer, kCategoryLayer, 2, kLayerPayloadSize, "control layer", "layer",
      "The control layer: where the dial is and how the scale runs." },
    { kKindNeedle, kCategoryDrawn, 1, kNeedlePayloadSize, "needle", "needle",
      "The needle: turns to the value (clamped to the scale)." },
    { kKindCap, kCategoryDrawn, 1, kCapPayloadSize, "cap", "cap", "The cap over the pivot, drawn as a dome." },
    { kKindRange, kCategoryDrawn, 2, kBandPayloadSize, "range", "range",
      "A range: a band that follows the scale over part of it." },
    { kKindLabels, kCategoryDrawn, 1, kLabelsFixedPayloadSize, "scale labels", "labels",
      "The scale labels: the values at the major marks." },
    { kKindMarks, kCategoryDrawn, 1, kMarksPayloadSize, "scale marks", "marks", "A set of scale marks." },
    { kKindScaleBackground, kCategoryDrawn, 2, kBandPayloadSize, "scale background", "scaleBackground",
      "The scale background: a band that follows the scale, the track under the marks." },
    { kKindBackground, kCategoryDrawn, 1, kBackgroundPayloadSize, "background", "background",
      "The round background: a full dial." },
    { kKindBackgroundAlt, kCategoryDrawn, 1, kBackgroundPayloadSize, "background, second form", "fanBackground",
      "The fan background: the sector of the sweep, for quarter and arc dials." },
} };

// ---- Choices -----------------------------------------------------------------------------------

constexpr std::array<FieldChoice, 2> kOutlineStyleItems { { { 4, "over" }, { 5, "keyline" } } };
constexpr FieldChoices kOutlineStyles { "outlineStyle",
    "How a line is drawn: \"over\" (4) over the fill, centred on the shape's edge; \"keyline\" (5) beneath the "
    "fill, so only its outer half shows.",
    kOutlineStyleItems };

constexpr std::array<FieldChoice, 5> kFillTypeItems {
    { { 0, "flat" }, { 1, "litAcross" }, { 3, "alongRun" }, { 7, "alongLength" }, { 8, "metallic" } }
};
constexpr FieldChoices kFillTypes { "fillType",
    "The fill: \"flat\" (0) the first colour over the second; \"litAcross\" (1) lit across the shape (needle "
    "flanks, cap from upper left, band from inner to outer edge); \"alongRun\" (3) along the run (band from first "
    "to last value, face from centre out, mark and needle inner to outer end); \"alongLength\" (7) along the length "
    "(bands as litAcross); \"metallic\" (8) a conical sweep for rims. A type not listed for an element draws flat.",
    kFillTypeItems };

constexpr std::array<FieldChoice, 3> kPointerShapeItems { { { 0, "disc" }, { 1, "bar" }, { 2, "tapered" } } };
constexpr FieldChoices kPointerShapes { "pointerShape",
    "\"disc\" (0), \"bar\" (1, a straight bar) or \"tapered\" (2, a tapered pointer with a counterweight tail).",
    kPointerShapeItems };

constexpr std::array<FieldChoice, 3> kMarkPlacementItems { { { 0, "inward" }, { 1, "outward" }, { 2, "centred" } } };
constexpr FieldChoices kMarkPlacements { "markPlacement",
    "\"inward\" (0): marks reach inward from the radius; \"outward\" (1); \"centred\" (2) on it.",
    kMarkPlacementItems };

constexpr std::array<FieldChoice, 1> kLabelOrientationItems { { { 2, "upright" } } };
constexpr FieldChoices kLabelOrientations { "labelOrientation", "\"upright\" (2) is the only orientation drawn.",
                                            kLabelOrientationItems };

constexpr std::array<FieldChoice, 12> kFaceStyleItems { {
    { 0, "flat" },
    { 1, "chromeRing" },
    { 2, "bevelledBezel" },
    { 3, "satin" },
    { 4, "glassDome" },
    { 5, "doubleRing" },
    { 7, "warmFace" },
    { 8, "darkHub" },
    { 9, "knurledBezel" },
    { 17, "panelPlate" },
    { 18, "sunken" },
    { 19, "accentRing" },
} };
constexpr FieldChoices kFaceStyles { "faceStyle", "The face's construction.", kFaceStyleItems };

constexpr std::array<const FieldChoices*, 6> kChoiceSets { &kOutlineStyles, &kFillTypes, &kPointerShapes,
                                                           &kMarkPlacements, &kLabelOrientations, &kFaceStyles };

// ---- Groups ------------------------------------------------------------------------------------

constexpr std::array<FieldGroup, 8> kGroups { {
    { "himetric", "The control's size as stored." },
    { "dial", "The dial rectangle; the dial is the largest circle inside it. One U is a hundredth of its diameter." },
    { "outline", "Outline run: the element's edge line." },
    { "fill", "Fill run." },
    { "shadow", "The drop shadow." },
    { "text", "The labels' text." },
    { "face", "The face's fill and construction." },
    { "rim", "The rim: a ring at the dial's edge, metallic for fill type metallic." },
} };

// ---- The state and the element header ----------------------------------------------------------

constexpr auto kStateFields = join<GaugeState>(
    field<GaugeState, &GaugeState::formatVersion>(
        FieldDecl("formatVersion").form(FieldForm::Derived).about("The format version, 0x00010000.")),
    field<GaugeState, &GaugeState::widthHimetric>(FieldDecl("widthHimetric").in("himetric").key("width").unit("HIMETRIC")
        .about("The control's width in hundredths of a millimetre.")),
    field<GaugeState, &GaugeState::heightHimetric>(FieldDecl("heightHimetric").in("himetric").key("height").unit("HIMETRIC")
        .about("The control's height in hundredths of a millimetre.")),
    field<GaugeState, &GaugeState::word12>(
        FieldDecl("word12").key("word12").about("Stored header word at offset 12 (0 in the panel's gauges).")),
    field<GaugeState, &GaugeState::word16>(FieldDecl("word16").key("word16")
        .about("Stored header word at offset 16 (100 in the panel's gauges).")),
    field<GaugeState, &GaugeState::word20>(FieldDecl("word20").key("word20")
        .about("Stored header word at offset 20 (100 in the panel's gauges).")),
    field<GaugeState, &GaugeState::lengthAfter>(
        FieldDecl("lengthAfter").form(FieldForm::Derived).unit("bytes").about("The length of the stream after this field.")),
    field<GaugeState, &GaugeState::signature>(FieldDecl("signature").form(FieldForm::Derived)
        .about("The format's signature, NUL-padded."),
                                              StoredType::FixedText, uint32_t(kSignatureSize)),
    field<GaugeState, &GaugeState::word78>(
        FieldDecl("word78").key("word78").about("Stored word after the signature (1 in the panel's gauges).")),
    field<GaugeState, &GaugeState::word82>(
        FieldDecl("word82").key("word82").about("Stored word after that (1 in the panel's gauges).")));

constexpr auto kElementFields = join<Element>(
    field<Element, &Element::kind>(FieldDecl("kind").form(FieldForm::Derived).about("The element's kind.")),
    field<Element, &Element::kindAgain>(
        FieldDecl("kindAgain").form(FieldForm::Derived).about("The kind, repeated.")),
    field<Element, &Element::layoutVersion>(
        FieldDecl("layoutVersion").form(FieldForm::Derived).about("The layout version of the kind.")),
    field<Element, &Element::category>(
        FieldDecl("category").form(FieldForm::Derived).about("The category of the kind.")),
    field<Element, &Element::name>(
        FieldDecl("name").key("name").form(FieldForm::Text).about("The element's type name.")),
    field<Element, &Element::instanceName>(
        FieldDecl("instanceName").key("instanceName").form(FieldForm::Text)
            .about("The element's instance name, unique in the gauge; needles are moved by it.")));

// ---- Runs shared by several payloads -----------------------------------------------------------

template <auto Lead>
constexpr auto leadRows()
{
    return join<Payload>(
        field<Payload, Lead, &DrawnLead::reserved>(
            FieldDecl("reserved").key("reserved").form(FieldForm::Hex).usual(0)
                .about("The 16 bytes that open a drawn element's payload.")),
        field<Payload, Lead, &DrawnLead::five>(FieldDecl("five").key("word16").usual(5)
            .about("Stored word, 5 in every known stream.")));
}

template <auto Run>
constexpr auto outlineRows()
{
    return join<Payload>(
        field<Payload, Run, &OutlineRun::one>(FieldDecl("one").in("outline").key("word0").usual(1)
            .about("Stored word, 1 in every known stream.")),
        field<Payload, Run, &OutlineRun::style>(
            FieldDecl("style").in("outline").key("style").form(FieldForm::Choice).choices(kOutlineStyles)
            .about("How the line is drawn.")),
        field<Payload, Run, &OutlineRun::width>(
            FieldDecl("width").in("outline").key("width").unit("U")
                .about("Line width; a line no wider than a device pixel is a hairline.")),
        field<Payload, Run, &OutlineRun::color>(FieldDecl("color").in("outline").key("color").form(FieldForm::Colour)
            .about("Line colour.")));
}

// A fill run under a group's key: the element's fill or a background's rim.
template <auto Run>
constexpr auto fillRows(std::string_view group)
{
    return join<Payload>(
        field<Payload, Run, &FillRun::one>(FieldDecl("one").in(group).key("word0").usual(1)
            .about("Stored word, 1 in every known stream.")),
        field<Payload, Run, &FillRun::zero>(FieldDecl("zero").in(group).key("word4").usual(0)
            .about("Stored word, 0 in every known stream.")),
        field<Payload, Run, &FillRun::type>(
            FieldDecl("type").in(group).key("type").form(FieldForm::Choice).choices(kFillTypes)
            .about("How the colours are laid.")),
        field<Payload, Run, &FillRun::color1>(
            FieldDecl("first").in(group).key("first").form(FieldForm::Colour).about("First colour.")),
        field<Payload, Run, &FillRun::color2>(
            FieldDecl("second").in(group).key("second").form(FieldForm::Colour)
                .about("Second colour. A gradient end of alpha 00 takes the hue of the other end.")),
        field<Payload, Run, &FillRun::hundred>(FieldDecl("hundred").in(group).key("word20").usual(100)
            .about("Stored word, 100 in every known stream.")));
}

// ---- Payloads ----------------------------------------------------------------------------------

constexpr auto kRootFields = join<Payload>(
    field<Payload, &RootPayload::left>(FieldDecl("left").key("left").unit("pixels").about("Left edge.")),
    field<Payload, &RootPayload::top>(FieldDecl("top").key("top").unit("pixels").about("Top edge.")),
    field<Payload, &RootPayload::width>(FieldDecl("width").key("width").unit("pixels").about("Width.")),
    field<Payload, &RootPayload::height>(FieldDecl("height").key("height").unit("pixels").about("Height.")));

constexpr std::string_view kDialEdge = "percent of the control";
constexpr auto kLayerFields = join<Payload>(
    field<Payload, &LayerPayload::left>(
        FieldDecl("left").in("dial").key("left").unit(kDialEdge).about("Left edge; it may reach outside the control.")),
    field<Payload, &LayerPayload::top>(
        FieldDecl("top").in("dial").key("top").unit(kDialEdge).about("Top edge; it may reach outside the control.")),
    field<Payload, &LayerPayload::width>(
        FieldDecl("width").in("dial").key("width").unit(kDialEdge).about("Width; it may reach outside the control.")),
    field<Payload, &LayerPayload::height>(
        FieldDecl("height").in("dial").key("height").unit(kDialEdge).about("Height; it may reach outside the control.")),
    field<Payload, &LayerPayload::startAngle>(
        FieldDecl("startAngle").key("startAngle").unit("degrees")
            .about("Where the scale's minimum lies: degrees from straight down, clockwise on the screen.")),
    field<Payload, &LayerPayload::sweep>(
        FieldDecl("sweep").key("sweep").unit("degrees")
            .about("From the minimum to the maximum, clockwise. A value v lies at startAngle + sweep * (v - "
                         "minimum) / (maximum - minimum).")),
    field<Payload, &LayerPayload::minimum>(FieldDecl("minimum").key("minimum").about("The scale's first value.")),
    field<Payload, &LayerPayload::maximum>(FieldDecl("maximum").key("maximum").about("The scale's last value.")),
    field<Payload, &LayerPayload::majorCount>(
        FieldDecl("majorCount").key("majorMarks").about("Number of major marks and labels, both ends included.")),
    field<Payload, &LayerPayload::word52>(
        FieldDecl("word52").key("word52").about("Stored word of unknown meaning (2 in the panel's gauges).")));

// Needle and cap: one layout, the cap's ending before the needle's length.
constexpr auto pointerRows(std::string_view widthKey, std::string_view widthDescription)
{
    return join<Payload>(
        leadRows<&PointerPayload::lead>(), outlineRows<&PointerPayload::outline>(), fillRows<&PointerPayload::fill>("fill"),
        field<Payload, &PointerPayload::shape>(
            FieldDecl("shape").key("shape").form(FieldForm::Choice).choices(kPointerShapes)
            .about("The pointer's shape.")),
        field<Payload, &PointerPayload::reserved64>(FieldDecl("reserved64").key("reserved64").form(FieldForm::Hex).usual(0)
            .about("Sixteen stored bytes.")),
        field<Payload, &PointerPayload::fillOpacity>(
            FieldDecl("fillOpacity").key("fillOpacity").unit("percent").about("Opacity of the fill.")),
        field<Payload, &PointerPayload::outlineOpacity>(
            FieldDecl("outlineOpacity").key("outlineOpacity").unit("percent").about("Opacity of the outline.")),
        field<Payload, &PointerPayload::castsShadow>(FieldDecl("castsShadow").in("shadow").key("cast").form(FieldForm::Flag)
            .about("Whether the element casts a shadow.")),
        field<Payload, &PointerPayload::shadowRight>(FieldDecl("shadowRight").in("shadow").key("right").unit("U")
            .about("The shadow's offset to the right.")),
        field<Payload, &PointerPayload::shadowDown>(FieldDecl("shadowDown").in("shadow").key("down").unit("U")
            .about("The shadow's offset downward.")),
        field<Payload, &PointerPayload::shadowColor>(
            FieldDecl("shadowColor").in("shadow").key("color").form(FieldForm::Colour)
            .about("The shadow's colour, softened at its edge.")),
        field<Payload, &PointerPayload::width>(
            FieldDecl("width").key(widthKey).unit("U").about(widthDescription)));
}

constexpr auto kCapFields = pointerRows("diameter", "The cap's diameter.");
constexpr auto kNeedleFields = join<Payload>(
    pointerRows("width", "Width at the pivot."),
    field<Payload, &PointerPayload::length>(
        FieldDecl("length").key("length").unit("U").about("Overall length, tail end to tip.")),
    field<Payload, &PointerPayload::tipLength>(FieldDecl("tipLength").key("tipLength").unit("U")
        .about("Pivot to tip; the tail is length - tipLength.")));

constexpr auto kBandFields = join<Payload>(
    leadRows<&BandPayload::lead>(),
    field<Payload, &BandPayload::tapered>(
        FieldDecl("tapered").key("tapered").form(FieldForm::Flag)
            .about("true: the width runs from startWidth at the first value to endWidth at the last; false: "
                         "startWidth throughout.")),
    field<Payload, &BandPayload::insidePercent>(
        FieldDecl("insidePercent").key("insidePercent").unit("percent")
            .about("The share of the band's width inside its radius (with outsidePercent; 50/50 centres it).")),
    field<Payload, &BandPayload::outsidePercent>(FieldDecl("outsidePercent").key("outsidePercent").unit("percent")
        .about("The share of the band's width outside its radius.")),
    field<Payload, &BandPayload::designStartAngle>(
        FieldDecl("designStartAngle").key("designStartAngle").unit("degrees")
            .about("The start angle the band was designed on. The band follows the layer's angles; kept only.")),
    field<Payload, &BandPayload::designSweep>(FieldDecl("designSweep").key("designSweep").unit("degrees")
        .about("The sweep the band was designed on; kept only.")),
    field<Payload, &BandPayload::firstValue>(
        FieldDecl("firstValue").key("firstValue").about("The first scale value the band covers.")),
    field<Payload, &BandPayload::valueSpan>(
        FieldDecl("valueSpan").key("valueSpan").about("How many scale values it covers from firstValue.")),
    outlineRows<&BandPayload::outline>(), fillRows<&BandPayload::fill>("fill"),
    field<Payload, &BandPayload::startWidth>(
        FieldDecl("startWidth").key("startWidth").unit("U").about("Width at the first value.")),
    field<Payload, &BandPayload::radius>(
        FieldDecl("radius").key("radius").unit("U").about("The band's reference radius.")),
    field<Payload, &BandPayload::endWidth>(
        FieldDecl("endWidth").key("endWidth").unit("U").about("Width at the last value when tapered.")),
    field<Payload, &BandPayload::baseLine>(
        FieldDecl("baseLine").key("baseLine").form(FieldForm::Flag)
            .about("true: the outline runs along the reference radius only, as the scale's base line; false: "
                         "around the band.")));

constexpr auto kLabelsFields = join<Payload>(
    leadRows<&LabelsPayload::lead>(),
    field<Payload, &LabelsPayload::word20>(
        FieldDecl("word20").key("word20").about("Stored word of unknown meaning (1 in the panel's gauges).")),
    field<Payload, &LabelsPayload::fontFace>(
        FieldDecl("fontFace").in("text").key("font").form(FieldForm::Text)
            .about("The font family asked for first; a near fallback stands in where it is missing.")),
    field<Payload, &LabelsPayload::textColor>(
        FieldDecl("textColor").in("text").key("color").form(FieldForm::Colour).about("Text colour.")),
    field<Payload, &LabelsPayload::textSize>(
        FieldDecl("textSize").in("text").key("size").unit("U").about("The font's pixel size.")),
    field<Payload, &LabelsPayload::bold>(
        FieldDecl("bold").in("text").key("bold").form(FieldForm::Flag).about("Bold text.")),
    field<Payload, &LabelsPayload::innerRadius>(
        FieldDecl("innerRadius").key("innerRadius").unit("U")
            .about("Radius at which the labels' inner edges stand, where the room allows.")),
    field<Payload, &LabelsPayload::decimals>(FieldDecl("decimals").key("decimals").about("Decimals shown.")),
    field<Payload, &LabelsPayload::orientation>(
        FieldDecl("orientation").key("orientation").form(FieldForm::Choice).choices(kLabelOrientations)
        .about("How the labels stand.")),
    field<Payload, &LabelsPayload::minimumGapPercent>(
        FieldDecl("minimumGapPercent").key("minimumGapPercent").unit("percent of the text size")
            .about("Least gap between neighbouring labels; closer labels are made smaller.")),
    field<Payload, &LabelsPayload::turn>(
        FieldDecl("turn").key("turn").unit("degrees").about("Extra turn of each label.")),
    field<Payload, &LabelsPayload::showFirst>(
        FieldDecl("showFirst").key("showFirst").form(FieldForm::Flag).about("Whether the first label is shown.")),
    field<Payload, &LabelsPayload::showLast>(
        FieldDecl("showLast").key("showLast").form(FieldForm::Flag).about("Whether the last label is shown.")));

constexpr auto kMarksFields = join<Payload>(
    leadRows<&MarksPayload::lead>(), outlineRows<&MarksPayload::outline>(), fillRows<&MarksPayload::fill>("fill"),
    field<Payload, &MarksPayload::placement>(
        FieldDecl("placement").key("placement").form(FieldForm::Choice).choices(kMarkPlacements)
        .about("Where the marks stand on their radius.")),
    field<Payload, &MarksPayload::includeEnds>(FieldDecl("includeEnds").key("includeEnds").form(FieldForm::Flag)
        .about("Whether marks stand at both ends of the scale too.")),
    field<Payload, &MarksPayload::subdivisions>(
        FieldDecl("subdivisions").key("subdivisions")
            .about("Subdivisions per major interval, at most; fewer are drawn where marks would crowd.")),
    field<Payload, &MarksPayload::onSubdivisions>(
        FieldDecl("onSubdivisions").key("onSubdivisions").form(FieldForm::Flag)
            .about("true: the set stands on the subdivisions; false: on the major divisions.")),
    field<Payload, &MarksPayload::minimumSpacing>(
        FieldDecl("minimumSpacing").key("minimumSpacing").unit("logical pixels")
            .about("Least distance between neighbouring marks at their outer end.")),
    field<Payload, &MarksPayload::width>(FieldDecl("width").key("width").unit("U").about("Mark width.")),
    field<Payload, &MarksPayload::length>(FieldDecl("length").key("length").unit("U").about("Mark length.")),
    field<Payload, &MarksPayload::radius>(
        FieldDecl("radius").key("radius").unit("U").about("The radius the marks stand on.")),
    field<Payload, &MarksPayload::visible>(
        FieldDecl("visible").key("visible").form(FieldForm::Flag).about("Whether the set is drawn.")),
    field<Payload, &MarksPayload::antialiased>(FieldDecl("antialiased").key("antialiased").form(FieldForm::Flag)
        .about("Whether the marks are antialiased.")),
    field<Payload, &MarksPayload::snapped>(
        FieldDecl("snapped").key("snapped").form(FieldForm::Flag)
            .about("Whether horizontal and vertical marks are snapped to device pixels.")));

// Both forms of the background; the face run ends in the round form with an accent colour and in
// the fan form with a word that reads 100.
constexpr auto backgroundRows(bool fan)
{
    return join<Payload>(
        leadRows<&BackgroundPayload::lead>(), outlineRows<&BackgroundPayload::outline>(),
        field<Payload, &BackgroundPayload::face, &FaceRun::one>(
            FieldDecl("one").in("face").key("word0").usual(1).about("Stored word, 1 in every known stream.")),
        field<Payload, &BackgroundPayload::face, &FaceRun::zero>(FieldDecl("zero").in("face").key("word4").usual(0)
            .about("Stored word, 0 in every known stream.")),
        field<Payload, &BackgroundPayload::face, &FaceRun::type>(
            FieldDecl("type").in("face").key("type").form(FieldForm::Choice).choices(kFillTypes)
            .about("How the face's colours are laid.")),
        field<Payload, &BackgroundPayload::face, &FaceRun::color1>(
            FieldDecl("first").in("face").key("first").form(FieldForm::Colour)
            .about("The face's first colour.")),
        field<Payload, &BackgroundPayload::face, &FaceRun::color2>(
            FieldDecl("second").in("face").key("second").form(FieldForm::Colour)
            .about("The face's second colour.")),
        fan ? field<Payload, &BackgroundPayload::face, &FaceRun::accent>(
                  FieldDecl("accent").in("face").key("word20").usual(100).about("Stored word, 100 in every known stream."))
            : field<Payload, &BackgroundPayload::face, &FaceRun::accent>(
                  FieldDecl("accent").in("face").key("accent").form(FieldForm::Colour)
                      .about("The accent colour of the styles that have one.")),
        field<Payload, &BackgroundPayload::face, &FaceRun::style>(
            FieldDecl("style").in("face").key("style").form(FieldForm::Choice).choices(kFaceStyles)
            .about("The face's construction.")),
        fillRows<&BackgroundPayload::rim>("rim"),
        field<Payload, &BackgroundPayload::rimDrawn>(FieldDecl("rimDrawn").in("rim").key("drawn").form(FieldForm::Flag)
            .about("Whether the rim is drawn.")),
        field<Payload, &BackgroundPayload::rimWidth>(
            FieldDecl("rimWidth").in("rim").key("width").unit("U").about("The rim's width.")),
        field<Payload, &BackgroundPayload::light>(
            FieldDecl("light").key("light")
                .about("The strength of the light on the face (glass highlights, bevels, sheen), 0 to 1.")));
}

constexpr auto kBackgroundFields = backgroundRows(false);
constexpr auto kFanBackgroundFields = backgroundRows(true);

template <typename Table>
constexpr uint32_t storedSize(const Table& table)
{
    uint32_t size = 0;
    for (const auto& f : table)
        size += f.size;
    return size;
}

static_assert(storedSize(kRootFields) == kRootPayloadSize);
static_assert(storedSize(kLayerFields) == kLayerPayloadSize);
static_assert(storedSize(kNeedleFields) == kNeedlePayloadSize);
static_assert(storedSize(kCapFields) == kCapPayloadSize);
static_assert(storedSize(kBandFields) == kBandPayloadSize);
static_assert(storedSize(kLabelsFields) == kLabelsFixedPayloadSize);
static_assert(storedSize(kMarksFields) == kMarksPayloadSize);
static_assert(storedSize(kBackgroundFields) == kBackgroundPayloadSize);
static_assert(storedSize(kStateFields) == kElementListOffset);
static_assert(storedSize(kElementFields) == kElementHeaderSize);

} // namespace

std::span<const ElementKind> elementKinds()
{
    return kKinds;
}

const ElementKind* elementKind(uint32_t kind)
{
    const auto it = std::find_if(kKinds.begin(), kKinds.end(), [&](const ElementKind& k) { return k.kind == kind; });
    return it == kKinds.end() ? nullptr : &*it;
}

std::span<const StateField> stateFields()
{
    return kStateFields;
}

std::span<const ElementField> elementFields()
{
    return kElementFields;
}

std::span<const PayloadField> payloadFields(uint32_t kind)
{
    switch (kind) {
    case kKindRoot: return kRootFields;
    case kKindLayer: return kLayerFields;
    case kKindNeedle: return kNeedleFields;
    case kKindCap: return kCapFields;
    case kKindRange:
    case kKindScaleBackground: return kBandFields;
    case kKindLabels: return kLabelsFields;
    case kKindMarks: return kMarksFields;
    case kKindBackground: return kBackgroundFields;
    case kKindBackgroundAlt: return kFanBackgroundFields;
    default: return {};
    }
}

std::span<const FieldChoices* const> fieldChoiceSets()
{
    return kChoiceSets;
}

std::string_view fieldGroupDescription(std::string_view key)
{
    const auto it = std::find_if(kGroups.begin(), kGroups.end(), [&](const FieldGroup& g) { return g.key == key; });
    return it == kGroups.end() ? std::string_view() : it->description;
}

std::string_view choiceName(const FieldChoices& choices, uint32_t code)
{
    const auto it = std::find_if(choices.items.begin(), choices.items.end(), [&](const FieldChoice& c) { return c.code == code; });
    return it == choices.items.end() ? std::string_view() : it->name;
}

} // namespace gaugectl::format
