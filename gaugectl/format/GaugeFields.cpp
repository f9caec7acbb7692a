/*
 * Builds, at compile time, the tables that tell where each field of the gauge format lies in the
 * stream, how it is named and how to reach it in memory, and hands them out through lookup
 * functions. The rows come from the macro lists of fields: listRows() expands a list, RowsAt turns
 * each entry into a row or, for a run, calls listRows() again, and join() lays the results end to
 * end and assigns the offsets. Static assertions then hold the tables to the format's size
 * constants. The returned spans and pointers refer to constants that last as long as the program.
 */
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
    // For a payload, std::get throws when the variant holds another alternative, so a payload row
    // may only be applied to a payload of the struct its table was made for. Const is stripped
    // before the comparison so that the same code serves the const accessor.
    if constexpr (std::is_same_v<std::remove_const_t<Owner>, Part>)
        return owner;
    else
        return std::get<Part>(owner);
}

template <typename T>
FieldRef refTo(T& value)
{
    // Strings and numbers are handed out as typed pointers, so the caller can tell the type from
    // the reference. Anything else has to be viewable as a run of bytes.
    if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>)
        return &value;
    else
        return std::span<uint8_t>(value);
}

// Chosen for const members, where it is the more specialised overload, so T is deduced without the
// const and the same type test works.
template <typename T>
ConstFieldRef refTo(const T& value)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>)
        return &value;
    else
        return std::span<const uint8_t>(value);
}

// Declared for use in decltype only and never defined: it yields the class that a member pointer
// belongs to, which tells partOf() which struct to look for.
template <typename C, typename T>
C classOf(T C::*);

// The member that a path of member pointers leads to from value.
template <typename T>
constexpr T& follow(T& value)
{
    // Ends the recursion below, and stands before it so that the recursive call can find it for
    // plain types such as float.
    return value;
}

template <typename T, typename M, typename... Rest>
constexpr auto& follow(T& value, M member, Rest... rest)
{
    // Takes one step and passes the remaining path on, so a path of a then b reaches
    // (value.*a).*b. This is how a field inside a run is reached from the payload that holds the
    // run.
    return follow(value.*member, rest...);
}

// The path is part of the template's arguments, so each field gets an ordinary function of its
// own. Its address fits in a constant table, and the functions of one owner share one type
// whatever member they lead to.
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
        // Every setter works on a copy and returns it, so the calls can be chained on a temporary
        // within a constant expression.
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
    // Only the address is stored, so the choices must be a constant that outlives the table, not a
    // temporary.
    constexpr FieldDecl choices(const FieldChoices& value) const { return with(&FieldDecl::choiceSet, &value); }
    constexpr FieldDecl unit(std::string_view value) const { return with(&FieldDecl::unitName, value); }
    // The flag is set along with the value because 0 can itself be a usual value and could not
    // stand for "none".
    constexpr FieldDecl usual(uint32_t value) const { return with(&FieldDecl::hasUsual, true).with(&FieldDecl::usualValue, value); }
    constexpr FieldDecl about(std::string_view value) const { return with(&FieldDecl::description, value); }
    // Text stored NUL-padded in a fixed number of bytes, rather than up to its NUL.
    constexpr FieldDecl fixedText(size_t size) const
    {
        // Type and size are set together. They count only where the member is a std::string;
        // field() works out the others from the member's type.
        return with(&FieldDecl::textStored, StoredType::FixedText).with(&FieldDecl::textSize, uint32_t(size));
    }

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
    StoredType textStored = StoredType::Text;
    // Stays 0 for text that runs to its NUL, since its length is not known until a stream is read.
    // Such a field therefore adds nothing to the sums of sizes.
    uint32_t textSize = 0;
};

// An entry that is a run of fields (OutlineRun, FillRun...): its fields come from the run's own
// list, under this JSON group.
struct RunDecl {
    // Leaves the group empty, in which case the fields of the run keep the groups of their own
    // declarations.
    constexpr RunDecl() = default;
    constexpr explicit RunDecl(std::string_view group) : group(group) {}

    std::string_view group;
};

// A row for the member at First.Rest...: its stored type and size follow from the member's type;
// join() fills in the offset.
template <typename Owner, auto First, auto... Rest>
constexpr Field<Owner> field(const FieldDecl& s)
{
    using Part = decltype(classOf(First));
    using Member = std::remove_cvref_t<decltype(follow(std::declval<Part&>(), First, Rest...))>;
    // Numbers fix their stored type and size by themselves, and a string takes both from its
    // declaration. The last branch expects an array type with a constant size, so an array of 16
    // bytes is stored as 16 bytes, and a type without such a size does not compile.
    Field<Owner> f;
    if constexpr (std::is_same_v<Member, uint32_t>)
        f.stored = StoredType::U32, f.size = 4;
    else if constexpr (std::is_same_v<Member, float>)
        f.stored = StoredType::F32, f.size = 4;
    else if constexpr (std::is_same_v<Member, double>)
        f.stored = StoredType::F64, f.size = 8;
    else if constexpr (std::is_same_v<Member, std::string>)
        f.stored = s.textStored, f.size = s.textSize;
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
    // Both accessors are made from the same path, so reading and writing cannot end up at
    // different members.
    f.ref = &fieldRef<Owner, First, Rest...>;
    f.cref = &constFieldRef<Owner, First, Rest...>;
    return f;
}

// Closes a list's rows, each of which ends in a comma.
struct EndOfRows {};

// Tells join() how many rows a part brings, before any row is copied. A single field counts as
// one, an array from a nested run as its length, and the closing marker as none.
template <typename T>
struct RowCount : std::integral_constant<size_t, 1> {};
template <typename T, size_t N>
struct RowCount<std::array<T, N>> : std::integral_constant<size_t, N> {};

// The marker takes no place in the table; it only makes the comma after the last row legal.
template <>
struct RowCount<EndOfRows> : std::integral_constant<size_t, 0> {};

template <typename Out>
constexpr void append(Out&, size_t&, EndOfRows)
{
}
template <typename T, typename Out>
constexpr void append(Out& out, size_t& at, const T& row)
{
    // The position is shared by all calls of one join(), so each part goes on where the part
    // before it stopped.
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
    // The array's length is the sum of the parts' counts, so it is filled exactly. The parts are
    // appended from left to right, which keeps the order of the list and thus of the stream.
    std::array<Field<Owner>, (RowCount<Parts>::value + ...)> out {};
    size_t at = 0;
    (append(out, at, parts), ...);
    // Sizes of 4, 8 and 4 give offsets 0, 4 and 12. The rows of a nested run arrive with offsets
    // counted from the run's own start, and these are overwritten here with offsets in the
    // enclosing table. After a Text field the count starts again at 0, as its end depends on the
    // stream.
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
// The numbers in the text repeat the codes of the items by hand, so a change to one has to be made
// in the other as well.
constexpr FieldChoices kOutlineStyles { "outlineStyle",
    "How a line is drawn: \"over\" (4) over the fill, centred on the shape's edge; \"keyline\" (5) beneath the "
    "fill, so only its outer half shows.",
    kOutlineStyleItems };

// The codes need not be consecutive, because choiceName() compares codes and does not index. Code
// 3 gives "alongRun", while 2 has no entry and gives an empty name.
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

// Any other stored code has no name, so choiceName() returns an empty view for it.
constexpr std::array<FieldChoice, 1> kLabelOrientationItems { { { 2, "upright" } } };
constexpr FieldChoices kLabelOrientations { "labelOrientation", "\"upright\" (2) is the only orientation drawn.",
                                            kLabelOrientationItems };

// Here too there are gaps, at 6 and from 10 to 16; an item's position in the array says nothing
// about its code.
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

// Kept by hand: a new set works for its field through the declaration, but fieldChoiceSets() lists
// it only once it is added here and the count is raised.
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

// ---- Rows from the lists of fields ------------------------------------------------------------

// The unit of the dial rectangle's edges, named once for the layer's list.
constexpr std::string_view kDialEdge = "percent of the control";

// The rows of a struct's list of fields (GaugeState.h), for an Owner whose Part is reached through
// the member pointers Path...; kind is the element kind whose table is made, group the JSON group
// of a run.
template <typename Owner, typename Part, auto... Path>
constexpr auto listRows(uint32_t kind, std::string_view group);

// Also for decltype only: it gives the type of a member, by which listRows() finds the list of a
// nested run.
template <typename C, typename T>
T memberTypeOf(T C::*);

// One entry of a list as rows: a field, or the fields of a run.
template <typename Owner, auto... Path>
struct RowsAt {
    // The type of the declaration selects the overload: a FieldDecl comes here and makes one row,
    // a RunDecl goes to the other and makes an array of rows.
    template <auto Member>
    static constexpr Field<Owner> rows(uint32_t, std::string_view group, const FieldDecl& declaration)
    {
        // Within a run the group of the run replaces the one in the field's declaration, so the
        // same run can appear under different groups, such as a face and a rim.
        return field<Owner, Path..., Member>(group.empty() ? declaration : declaration.in(group));
    }

    template <auto Member>
    static constexpr auto rows(uint32_t kind, std::string_view, const RunDecl& run)
    {
        // The member is added to the path, so the rows inside the run still start from the
        // outermost owner. The enclosing group is not passed on; the run's own group takes its
        // place.
        return listRows<Owner, decltype(memberTypeOf(Member)), Path..., Member>(kind, run.group);
    }
};

// Expanded inside listRows(), whose names At, Part, kind and group it uses. The declaration is
// pasted in as an expression with kind in scope, so a list may word a field differently for each
// kind. The comma at the end is why every list is closed with EndOfRows.
#define GAUGECTL_ROW(type, member, initial, declaration) At::template rows<&Part::member>(kind, group, declaration),

template <typename Owner, typename Part, auto... Path>
constexpr auto listRows([[maybe_unused]] uint32_t kind, [[maybe_unused]] std::string_view group)
{
    using At = RowsAt<Owner, Path...>;
    // Only the branch that fits is instantiated. This is needed because every other list names
    // members that Part does not have.
    if constexpr (std::is_same_v<Part, GaugeState>)
        return join<Owner>(GAUGECTL_STATE_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, Element>)
        return join<Owner>(GAUGECTL_ELEMENT_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, DrawnLead>)
        return join<Owner>(GAUGECTL_DRAWN_LEAD_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, OutlineRun>)
        return join<Owner>(GAUGECTL_OUTLINE_RUN_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, FillRun>)
        return join<Owner>(GAUGECTL_FILL_RUN_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, FaceRun>)
        return join<Owner>(GAUGECTL_FACE_RUN_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, RootPayload>)
        return join<Owner>(GAUGECTL_ROOT_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, LayerPayload>)
        return join<Owner>(GAUGECTL_LAYER_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, PointerPayload>)
        return join<Owner>(GAUGECTL_POINTER_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, BandPayload>)
        return join<Owner>(GAUGECTL_BAND_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, LabelsPayload>)
        return join<Owner>(GAUGECTL_LABELS_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else if constexpr (std::is_same_v<Part, MarksPayload>)
        return join<Owner>(GAUGECTL_MARKS_FIELDS(GAUGECTL_ROW) EndOfRows {});
    else {
        // A struct added to the format without a branch of its own stops the build here instead of
        // being read with the background's list.
        static_assert(std::is_same_v<Part, BackgroundPayload>, "a struct of the format without a list of fields");
        return join<Owner>(GAUGECTL_BACKGROUND_FIELDS(GAUGECTL_ROW) EndOfRows {});
    }
}

#undef GAUGECTL_ROW

// The first rows of a table, as many as lie within size bytes.
template <typename Table>
constexpr size_t rowsWithin(const Table& table, size_t size)
{
    // Counts rows from the front and stops at the first that would reach past size. With rows
    // ending at 4, 12 and 16, a size of 12 gives 2, and so does 14. This relies on offsets that
    // only grow, so it suits tables without a Text field that runs to its NUL.
    size_t count = 0;
    while (count < table.size() && table[count].offset + table[count].size <= size)
        ++count;
    return count;
}

template <size_t N, typename T, size_t M>
constexpr std::array<T, N> firstRows(const std::array<T, M>& rows)
{
    // The number of rows is a template argument because it fixes the array's type. It must not
    // exceed the length of the source.
    std::array<T, N> out {};
    std::copy_n(rows.begin(), N, out.begin());
    return out;
}

// The kind is 0 for the state and the element header, which are laid out alike whatever the
// element.
constexpr auto kStateFields = listRows<GaugeState, GaugeState>(0, {});
constexpr auto kElementFields = listRows<Element, Element>(0, {});
// The payload tables have the variant as owner, not the struct inside it, so that payloadFields()
// can return them all as one type.
constexpr auto kRootFields = listRows<Payload, RootPayload>(kKindRoot, {});
constexpr auto kLayerFields = listRows<Payload, LayerPayload>(kKindLayer, {});
constexpr auto kNeedleFields = listRows<Payload, PointerPayload>(kKindNeedle, {});
// The cap's payload is the needle's layout ending before the needle's length.
constexpr auto kCapLayoutFields = listRows<Payload, PointerPayload>(kKindCap, {});
// Cutting the finished table keeps the offsets, names and accessors of the shared rows the same
// for needle and cap. If the cap's size fell inside a row, that row would be dropped and the size
// assertion below would fail.
constexpr auto kCapFields = firstRows<rowsWithin(kCapLayoutFields, kCapPayloadSize)>(kCapLayoutFields);
// Made once with the range's kind and also returned for the scale background, so both show the
// same names and descriptions.
constexpr auto kBandFields = listRows<Payload, BandPayload>(kKindRange, {});
constexpr auto kLabelsFields = listRows<Payload, LabelsPayload>(kKindLabels, {});
constexpr auto kMarksFields = listRows<Payload, MarksPayload>(kKindMarks, {});
constexpr auto kBackgroundFields = listRows<Payload, BackgroundPayload>(kKindBackground, {});
// Same struct and offsets as the table above; it is made separately so that declarations which
// depend on the kind can differ.
constexpr auto kFanBackgroundFields = listRows<Payload, BackgroundPayload>(kKindBackgroundAlt, {});

template <typename Table>
constexpr uint32_t storedSize(const Table& table)
{
    // Adds up the sizes instead of taking the end of the last row, because offsets start again
    // after a Text field and would give too small a result.
    uint32_t size = 0;
    for (const auto& f : table)
        size += f.size;
    return size;
}

// These tie the lists of fields to the sizes that the rest of the format code works with. A field
// that is added, removed or given another type stops the build until list and constant agree.
static_assert(storedSize(kRootFields) == kRootPayloadSize);
static_assert(storedSize(kLayerFields) == kLayerPayloadSize);
static_assert(storedSize(kNeedleFields) == kNeedlePayloadSize);
static_assert(storedSize(kCapFields) == kCapPayloadSize);
static_assert(storedSize(kBandFields) == kBandPayloadSize);
// Only the fixed part is compared, as text of varying length counts as 0 in the sum.
static_assert(storedSize(kLabelsFields) == kLabelsFixedPayloadSize);
static_assert(storedSize(kMarksFields) == kMarksPayloadSize);
static_assert(storedSize(kBackgroundFields) == kBackgroundPayloadSize);
// The fields of the state fill the stream from its start to the first element, so their total must
// equal the offset of the element list.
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
    // Null marks an unknown kind, and callers have to test for it, as makeElement() does. A
    // pointer that is not null refers to the constant table and must not be freed.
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
    // Each table has its own length, and the span hides that difference. An unknown kind gives an
    // empty span, so a loop over its fields simply does nothing.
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
    // An unknown key gives an empty view rather than an error. The comparison is exact, including
    // upper and lower case.
    return it == kGroups.end() ? std::string_view() : it->description;
}

std::string_view choiceName(const FieldChoices& choices, uint32_t code)
{
    const auto it = std::find_if(choices.items.begin(), choices.items.end(), [&](const FieldChoice& c) { return c.code == code; });
    // An empty result means the code is not listed, which a stored value may well be. The caller
    // then still has the number itself to show.
    return it == choices.items.end() ? std::string_view() : it->name;
}

} // namespace gaugectl::format
