#pragma once

/// @file
/// The gauge state stream, parsed into plain structs. The reader fills these from bytes and the
/// writer turns them back into bytes, field for field; nothing here knows about drawing. Members
/// are named by what they mean where that is known and by their offset where it is not; each
/// struct's list of fields below says what each is. Depends on the standard library alone.

#include "gaugectl/format/GaugeFormatExport.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace gaugectl::format {

// Element kinds.
constexpr uint32_t kKindRoot = 1503;   ///< the root: the control's size in pixels
constexpr uint32_t kKindLayer = 1505;   ///< the control layer: dial rectangle, angles, scale
constexpr uint32_t kKindNeedle = 1515;   ///< a needle
constexpr uint32_t kKindCap = 1507;   ///< the cap over the pivot
constexpr uint32_t kKindRange = 1523;   ///< a range band along the scale
constexpr uint32_t kKindLabels = 1521;   ///< the scale labels
constexpr uint32_t kKindMarks = 1519;   ///< a set of scale marks
constexpr uint32_t kKindScaleBackground = 1524;   ///< the band beneath the scale
constexpr uint32_t kKindBackground = 1508;      ///< first form (full dials)
constexpr uint32_t kKindBackgroundAlt = 1509;   ///< second form (quarter and arc dials)
constexpr uint32_t kEndMarker = 1999;   ///< the word that ends the element list

// Categories.
constexpr uint32_t kCategoryRoot = 2002;   ///< the category of the root element
constexpr uint32_t kCategoryLayer = 2001;   ///< the category of the control layer
constexpr uint32_t kCategoryDrawn = 2000;   ///< the category of every drawn element

/// A colour as stored: 0xAARRGGBB.
using Argb = uint32_t;

/// Each struct below declares its stored fields through a list, one entry per field in stream
/// order: X(type, member, initial value, declaration). The struct's members come from the list, and
/// so does the table of fields (GaugeFields.cpp), which evaluates each declaration: its name (by
/// meaning where known, else by offset), JSON group and key, form, unit, usual value and
/// description. Naming a field's meaning, or giving it a JSON key, is therefore one entry here.
/// A declaration may depend on `kind`, the element kind whose table is being made (the needle and
/// the cap share one layout, as do both forms of the background). An entry whose type is a run
/// (OutlineRun, FillRun, ...) declares its fields through the run's own list, under the JSON group
/// that RunDecl names.
#define GAUGECTL_DECLARE_MEMBER(type, member, initial, declaration) type member = initial;

/// Sixteen stored bytes.
using Bytes16 = std::array<uint8_t, 16>;

/// Outline run: 1, style code, line width, line colour.
#define GAUGECTL_OUTLINE_RUN_FIELDS(X)                                                                \
    X(uint32_t, one, 1, FieldDecl("one").key("word0").usual(1).about("Stored word, 1 in every known stream.")) \
    X(uint32_t, style, 0,                                                                             \
      FieldDecl("style").key("style").form(FieldForm::Choice).choices(kOutlineStyles).about("How the line is drawn.")) \
    X(float, width, 0.0f,                                                                             \
      FieldDecl("width").key("width").unit("U").about("Line width; a line no wider than a device pixel is a hairline.")) \
    X(Argb, color, 0, FieldDecl("color").key("color").form(FieldForm::Colour).about("Line colour."))

/// Outline run: 1, style code, line width, line colour.
/// Its members are the entries of GAUGECTL_OUTLINE_RUN_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct OutlineRun {
    GAUGECTL_OUTLINE_RUN_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const OutlineRun&) const = default;
};

/// Fill run: 1, 0, fill type code, first colour, second colour, 100.
#define GAUGECTL_FILL_RUN_FIELDS(X)                                                                   \
    X(uint32_t, one, 1, FieldDecl("one").key("word0").usual(1).about("Stored word, 1 in every known stream.")) \
    X(uint32_t, zero, 0, FieldDecl("zero").key("word4").usual(0).about("Stored word, 0 in every known stream.")) \
    X(uint32_t, type, 0,                                                                              \
      FieldDecl("type").key("type").form(FieldForm::Choice).choices(kFillTypes).about("How the colours are laid.")) \
    X(Argb, color1, 0, FieldDecl("first").key("first").form(FieldForm::Colour).about("First colour.")) \
    X(Argb, color2, 0,                                                                                \
      FieldDecl("second").key("second").form(FieldForm::Colour)                                      \
          .about("Second colour. A gradient end of alpha 00 takes the hue of the other end."))        \
    X(uint32_t, hundred, 100,                                                                         \
      FieldDecl("hundred").key("word20").usual(100).about("Stored word, 100 in every known stream."))

/// Fill run: 1, 0, fill type code, first colour, second colour, 100.
/// Its members are the entries of GAUGECTL_FILL_RUN_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct FillRun {
    GAUGECTL_FILL_RUN_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const FillRun&) const = default;
};

/// Every drawn element's payload starts with 16 bytes (zero in every stored stream) and the value 5.
#define GAUGECTL_DRAWN_LEAD_FIELDS(X)                                                                 \
    X(Bytes16, reserved, {},                                                                          \
      FieldDecl("reserved").key("reserved").form(FieldForm::Hex).usual(0)                            \
          .about("The 16 bytes that open a drawn element's payload."))                                \
    X(uint32_t, five, 5, FieldDecl("five").key("word16").usual(5).about("Stored word, 5 in every known stream."))

/// Every drawn element's payload starts with 16 bytes (zero in every stored stream) and the value 5.
/// Its members are the entries of GAUGECTL_DRAWN_LEAD_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct DrawnLead {
    GAUGECTL_DRAWN_LEAD_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const DrawnLead&) const = default;
};

/// The root, kind 1503: the control's rectangle in pixels.
#define GAUGECTL_ROOT_FIELDS(X)                                                                       \
    X(float, left, 0, FieldDecl("left").key("left").unit("pixels").about("Left edge."))              \
    X(float, top, 0, FieldDecl("top").key("top").unit("pixels").about("Top edge."))                  \
    X(float, width, 0, FieldDecl("width").key("width").unit("pixels").about("Width."))               \
    X(float, height, 0, FieldDecl("height").key("height").unit("pixels").about("Height."))

/// The root, kind 1503: the control's rectangle in pixels.
/// Its members are the entries of GAUGECTL_ROOT_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct RootPayload {
    GAUGECTL_ROOT_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const RootPayload&) const = default;
};

/// The control layer, kind 1505: the dial rectangle, the scale's angles and values.
#define GAUGECTL_LAYER_FIELDS(X)                                                                      \
    X(float, left, 0,                                                                                 \
      FieldDecl("left").in("dial").key("left").unit(kDialEdge).about("Left edge; it may reach outside the control.")) \
    X(float, top, 0,                                                                                  \
      FieldDecl("top").in("dial").key("top").unit(kDialEdge).about("Top edge; it may reach outside the control.")) \
    X(float, width, 0,                                                                                \
      FieldDecl("width").in("dial").key("width").unit(kDialEdge).about("Width; it may reach outside the control.")) \
    X(float, height, 0,                                                                               \
      FieldDecl("height").in("dial").key("height").unit(kDialEdge)                                   \
          .about("Height; it may reach outside the control."))                                        \
    X(double, startAngle, 0,                                                                          \
      FieldDecl("startAngle").key("startAngle").unit("degrees")                                      \
          .about("Where the scale's minimum lies: degrees from straight down, clockwise on the screen.")) \
    X(double, sweep, 0,                                                                               \
      FieldDecl("sweep").key("sweep").unit("degrees")                                                \
          .about("From the minimum to the maximum, clockwise. A value v lies at startAngle + sweep * (v - " \
                 "minimum) / (maximum - minimum)."))                                                  \
    X(double, minimum, 0, FieldDecl("minimum").key("minimum").about("The scale's first value."))     \
    X(double, maximum, 0, FieldDecl("maximum").key("maximum").about("The scale's last value."))      \
    X(uint32_t, majorCount, 0,                                                                        \
      FieldDecl("majorCount").key("majorMarks").about("Number of major marks and labels, both ends included.")) \
    X(uint32_t, word52, 0,                                                                            \
      FieldDecl("word52").key("word52").about("Stored word of unknown meaning (2 in the panel's gauges)."))

/// The control layer, kind 1505: the dial rectangle, the scale's angles and values.
/// Its members are the entries of GAUGECTL_LAYER_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct LayerPayload {
    GAUGECTL_LAYER_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const LayerPayload&) const = default;
};

/// Needle (kind 1515) and cap (kind 1507) share one layout; the cap's payload ends before length.
#define GAUGECTL_POINTER_FIELDS(X)                                                                    \
    X(DrawnLead, lead, {}, RunDecl())                                                                 \
    X(OutlineRun, outline, {}, RunDecl("outline"))                                                    \
    X(FillRun, fill, {}, RunDecl("fill"))                                                             \
    X(uint32_t, shape, 0,                                                                             \
      FieldDecl("shape").key("shape").form(FieldForm::Choice).choices(kPointerShapes).about("The pointer's shape.")) \
    X(Bytes16, reserved64, {},                                                                        \
      FieldDecl("reserved64").key("reserved64").form(FieldForm::Hex).usual(0).about("Sixteen stored bytes.")) \
    X(float, fillOpacity, 0,                                                                          \
      FieldDecl("fillOpacity").key("fillOpacity").unit("percent").about("Opacity of the fill."))     \
    X(float, outlineOpacity, 0,                                                                       \
      FieldDecl("outlineOpacity").key("outlineOpacity").unit("percent").about("Opacity of the outline.")) \
    X(uint32_t, castsShadow, 0,                                                                       \
      FieldDecl("castsShadow").in("shadow").key("cast").form(FieldForm::Flag)                        \
          .about("Whether the element casts a shadow."))                                              \
    X(float, shadowRight, 0,                                                                          \
      FieldDecl("shadowRight").in("shadow").key("right").unit("U").about("The shadow's offset to the right.")) \
    X(float, shadowDown, 0,                                                                           \
      FieldDecl("shadowDown").in("shadow").key("down").unit("U").about("The shadow's offset downward.")) \
    X(Argb, shadowColor, 0,                                                                           \
      FieldDecl("shadowColor").in("shadow").key("color").form(FieldForm::Colour)                     \
          .about("The shadow's colour, softened at its edge."))                                       \
    X(double, width, 0,                                                                               \
      FieldDecl("width").key(kind == kKindCap ? "diameter" : "width").unit("U")                      \
          .about(kind == kKindCap ? "The cap's diameter." : "Width at the pivot."))                   \
    X(double, length, 0, FieldDecl("length").key("length").unit("U").about("Overall length, tail end to tip.")) \
    X(double, tipLength, 0,                                                                           \
      FieldDecl("tipLength").key("tipLength").unit("U").about("Pivot to tip; the tail is length - tipLength."))

/// Needle (kind 1515) and cap (kind 1507) share one layout; the cap's payload ends before length.
/// Its members are the entries of GAUGECTL_POINTER_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct PointerPayload {
    GAUGECTL_POINTER_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const PointerPayload&) const = default;
};

/// Range (kind 1523) and scale background (kind 1524) share one layout.
#define GAUGECTL_BAND_FIELDS(X)                                                                       \
    X(DrawnLead, lead, {}, RunDecl())                                                                 \
    X(uint32_t, tapered, 0,                                                                           \
      FieldDecl("tapered").key("tapered").form(FieldForm::Flag)                                      \
          .about("true: the width runs from startWidth at the first value to endWidth at the last; false: " \
                 "startWidth throughout."))                                                           \
    X(double, insidePercent, 0,                                                                       \
      FieldDecl("insidePercent").key("insidePercent").unit("percent")                                \
          .about("The share of the band's width inside its radius (with outsidePercent; 50/50 centres it).")) \
    X(double, outsidePercent, 0,                                                                      \
      FieldDecl("outsidePercent").key("outsidePercent").unit("percent")                              \
          .about("The share of the band's width outside its radius."))                                \
    X(double, designStartAngle, 0,                                                                    \
      FieldDecl("designStartAngle").key("designStartAngle").unit("degrees")                          \
          .about("The start angle the band was designed on. The band follows the layer's angles; kept only.")) \
    X(double, designSweep, 0,                                                                         \
      FieldDecl("designSweep").key("designSweep").unit("degrees")                                    \
          .about("The sweep the band was designed on; kept only."))                                   \
    X(double, firstValue, 0, FieldDecl("firstValue").key("firstValue").about("The first scale value the band covers.")) \
    X(double, valueSpan, 0,                                                                           \
      FieldDecl("valueSpan").key("valueSpan").about("How many scale values it covers from firstValue.")) \
    X(OutlineRun, outline, {}, RunDecl("outline"))                                                    \
    X(FillRun, fill, {}, RunDecl("fill"))                                                             \
    X(double, startWidth, 0, FieldDecl("startWidth").key("startWidth").unit("U").about("Width at the first value.")) \
    X(double, radius, 0, FieldDecl("radius").key("radius").unit("U").about("The band's reference radius.")) \
    X(double, endWidth, 0,                                                                            \
      FieldDecl("endWidth").key("endWidth").unit("U").about("Width at the last value when tapered.")) \
    X(uint32_t, baseLine, 0,                                                                          \
      FieldDecl("baseLine").key("baseLine").form(FieldForm::Flag)                                    \
          .about("true: the outline runs along the reference radius only, as the scale's base line; false: " \
                 "around the band."))

/// Range (kind 1523) and scale background (kind 1524) share one layout.
/// Its members are the entries of GAUGECTL_BAND_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct BandPayload {
    GAUGECTL_BAND_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const BandPayload&) const = default;
};

/// Scale labels, kind 1521. The font face is stored as UTF-8 with its NUL.
#define GAUGECTL_LABELS_FIELDS(X)                                                                     \
    X(DrawnLead, lead, {}, RunDecl())                                                                 \
    X(uint32_t, word20, 0,                                                                            \
      FieldDecl("word20").key("word20").about("Stored word of unknown meaning (1 in the panel's gauges).")) \
    X(std::string, fontFace, {},                                                                      \
      FieldDecl("fontFace").in("text").key("font").form(FieldForm::Text)                             \
          .about("The font family asked for first; a near fallback stands in where it is missing."))  \
    X(Argb, textColor, 0, FieldDecl("textColor").in("text").key("color").form(FieldForm::Colour).about("Text colour.")) \
    X(double, textSize, 0, FieldDecl("textSize").in("text").key("size").unit("U").about("The font's pixel size.")) \
    X(uint32_t, bold, 0, FieldDecl("bold").in("text").key("bold").form(FieldForm::Flag).about("Bold text.")) \
    X(double, innerRadius, 0,                                                                         \
      FieldDecl("innerRadius").key("innerRadius").unit("U")                                          \
          .about("Radius at which the labels' inner edges stand, where the room allows."))            \
    X(uint32_t, decimals, 0, FieldDecl("decimals").key("decimals").about("Decimals shown."))         \
    X(uint32_t, orientation, 0,                                                                       \
      FieldDecl("orientation").key("orientation").form(FieldForm::Choice).choices(kLabelOrientations) \
          .about("How the labels stand."))                                                            \
    X(uint32_t, minimumGapPercent, 0,                                                                 \
      FieldDecl("minimumGapPercent").key("minimumGapPercent").unit("percent of the text size")       \
          .about("Least gap between neighbouring labels; closer labels are made smaller."))           \
    X(uint32_t, turn, 0, FieldDecl("turn").key("turn").unit("degrees").about("Extra turn of each label.")) \
    X(uint32_t, showFirst, 0,                                                                         \
      FieldDecl("showFirst").key("showFirst").form(FieldForm::Flag).about("Whether the first label is shown.")) \
    X(uint32_t, showLast, 0,                                                                          \
      FieldDecl("showLast").key("showLast").form(FieldForm::Flag).about("Whether the last label is shown."))

/// Scale labels, kind 1521. The font face is stored as UTF-8 with its NUL.
/// Its members are the entries of GAUGECTL_LABELS_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct LabelsPayload {
    GAUGECTL_LABELS_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const LabelsPayload&) const = default;
};

/// Scale marks, kind 1519.
#define GAUGECTL_MARKS_FIELDS(X)                                                                      \
    X(DrawnLead, lead, {}, RunDecl())                                                                 \
    X(OutlineRun, outline, {}, RunDecl("outline"))                                                    \
    X(FillRun, fill, {}, RunDecl("fill"))                                                             \
    X(uint32_t, placement, 0,                                                                         \
      FieldDecl("placement").key("placement").form(FieldForm::Choice).choices(kMarkPlacements)       \
          .about("Where the marks stand on their radius."))                                           \
    X(uint32_t, includeEnds, 0,                                                                       \
      FieldDecl("includeEnds").key("includeEnds").form(FieldForm::Flag)                              \
          .about("Whether marks stand at both ends of the scale too."))                               \
    X(uint32_t, subdivisions, 0,                                                                      \
      FieldDecl("subdivisions").key("subdivisions")                                                  \
          .about("Subdivisions per major interval, at most; fewer are drawn where marks would crowd.")) \
    X(uint32_t, onSubdivisions, 0,                                                                    \
      FieldDecl("onSubdivisions").key("onSubdivisions").form(FieldForm::Flag)                        \
          .about("true: the set stands on the subdivisions; false: on the major divisions."))         \
    X(uint32_t, minimumSpacing, 0,                                                                    \
      FieldDecl("minimumSpacing").key("minimumSpacing").unit("logical pixels")                       \
          .about("Least distance between neighbouring marks at their outer end."))                    \
    X(double, width, 0, FieldDecl("width").key("width").unit("U").about("Mark width."))              \
    X(double, length, 0, FieldDecl("length").key("length").unit("U").about("Mark length."))          \
    X(double, radius, 0, FieldDecl("radius").key("radius").unit("U").about("The radius the marks stand on.")) \
    X(uint32_t, visible, 0, FieldDecl("visible").key("visible").form(FieldForm::Flag).about("Whether the set is drawn.")) \
    X(uint32_t, antialiased, 0,                                                                       \
      FieldDecl("antialiased").key("antialiased").form(FieldForm::Flag).about("Whether the marks are antialiased.")) \
    X(uint32_t, snapped, 0,                                                                           \
      FieldDecl("snapped").key("snapped").form(FieldForm::Flag)                                      \
          .about("Whether horizontal and vertical marks are snapped to device pixels."))

/// Scale marks, kind 1519.
/// Its members are the entries of GAUGECTL_MARKS_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct MarksPayload {
    GAUGECTL_MARKS_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const MarksPayload&) const = default;
};

/// The face run of a background: a fill run whose last word is a third colour (kind 1508) or 100
/// (kind 1509), followed by the face's style index.
#define GAUGECTL_FACE_RUN_FIELDS(X)                                                                   \
    X(uint32_t, one, 1, FieldDecl("one").key("word0").usual(1).about("Stored word, 1 in every known stream.")) \
    X(uint32_t, zero, 0, FieldDecl("zero").key("word4").usual(0).about("Stored word, 0 in every known stream.")) \
    X(uint32_t, type, 0,                                                                              \
      FieldDecl("type").key("type").form(FieldForm::Choice).choices(kFillTypes).about("How the face's colours are laid.")) \
    X(Argb, color1, 0, FieldDecl("first").key("first").form(FieldForm::Colour).about("The face's first colour.")) \
    X(Argb, color2, 0, FieldDecl("second").key("second").form(FieldForm::Colour).about("The face's second colour.")) \
    X(uint32_t, accent, 0,                                                                            \
      kind == kKindBackgroundAlt                                                                      \
          ? FieldDecl("accent").key("word20").usual(100).about("Stored word, 100 in every known stream.") \
          : FieldDecl("accent").key("accent").form(FieldForm::Colour)                                \
                .about("The accent colour of the styles that have one."))                             \
    X(uint32_t, style, 0,                                                                             \
      FieldDecl("style").key("style").form(FieldForm::Choice).choices(kFaceStyles).about("The face's construction."))

/// The face run of a background: a fill run whose last word is a third colour (kind 1508) or 100
/// (kind 1509), followed by the face's style index.
/// Its members are the entries of GAUGECTL_FACE_RUN_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct FaceRun {
    GAUGECTL_FACE_RUN_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const FaceRun&) const = default;
};

/// Background, kinds 1508 and 1509.
#define GAUGECTL_BACKGROUND_FIELDS(X)                                                                 \
    X(DrawnLead, lead, {}, RunDecl())                                                                 \
    X(OutlineRun, outline, {}, RunDecl("outline"))                                                    \
    X(FaceRun, face, {}, RunDecl("face"))                                                             \
    X(FillRun, rim, {}, RunDecl("rim"))                                                               \
    X(uint32_t, rimDrawn, 0,                                                                          \
      FieldDecl("rimDrawn").in("rim").key("drawn").form(FieldForm::Flag).about("Whether the rim is drawn.")) \
    X(double, rimWidth, 0, FieldDecl("rimWidth").in("rim").key("width").unit("U").about("The rim's width.")) \
    X(double, light, 0,                                                                               \
      FieldDecl("light").key("light")                                                                \
          .about("The strength of the light on the face (glass highlights, bevels, sheen), 0 to 1."))

/// Background, kinds 1508 and 1509.
/// Its members are the entries of GAUGECTL_BACKGROUND_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct BackgroundPayload {
    GAUGECTL_BACKGROUND_FIELDS(GAUGECTL_DECLARE_MEMBER)

    /// Equal when every stored field is.

    bool operator==(const BackgroundPayload&) const = default;
};

/// The payload of an element, one alternative per layout.
using Payload = std::variant<RootPayload, LayerPayload, PointerPayload, BandPayload, LabelsPayload,
                             MarksPayload, BackgroundPayload>;

/// An element's header: its kind (repeated), layout version, category and two names (UTF-8,
/// stored with their NULs).
#define GAUGECTL_ELEMENT_FIELDS(X)                                                                    \
    X(uint32_t, kind, 0, FieldDecl("kind").form(FieldForm::Derived).about("The element's kind."))    \
    X(uint32_t, kindAgain, 0, FieldDecl("kindAgain").form(FieldForm::Derived).about("The kind, repeated.")) \
    X(uint32_t, layoutVersion, 0,                                                                     \
      FieldDecl("layoutVersion").form(FieldForm::Derived).about("The layout version of the kind."))  \
    X(uint32_t, category, 0, FieldDecl("category").form(FieldForm::Derived).about("The category of the kind.")) \
    X(std::string, name, {}, FieldDecl("name").key("name").form(FieldForm::Text).about("The element's type name.")) \
    X(std::string, instanceName, {},                                                                  \
      FieldDecl("instanceName").key("instanceName").form(FieldForm::Text)                            \
          .about("The element's instance name, unique in the gauge; needles are moved by it."))

/// An element's header: its kind (repeated), layout version, category and two names (UTF-8,
/// stored with their NULs).
/// Its members are the entries of GAUGECTL_ELEMENT_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct Element {
    GAUGECTL_ELEMENT_FIELDS(GAUGECTL_DECLARE_MEMBER)
    Payload payload;   ///< the kind's own fields

    /// Equal when every stored field is.

    bool operator==(const Element&) const = default;
};

/// The state's header: the fields before the element list, the signature (NUL-padded ASCII) and
/// the two words after it.
#define GAUGECTL_STATE_FIELDS(X)                                                                      \
    X(uint32_t, formatVersion, 0,                                                                     \
      FieldDecl("formatVersion").form(FieldForm::Derived).about("The format version, 0x00010000."))  \
    X(uint32_t, widthHimetric, 0,                                                                     \
      FieldDecl("widthHimetric").in("himetric").key("width").unit("HIMETRIC")                        \
          .about("The control's width in hundredths of a millimetre."))                               \
    X(uint32_t, heightHimetric, 0,                                                                    \
      FieldDecl("heightHimetric").in("himetric").key("height").unit("HIMETRIC")                      \
          .about("The control's height in hundredths of a millimetre."))                              \
    X(uint32_t, word12, 0,                                                                            \
      FieldDecl("word12").key("word12").about("Stored header word at offset 12 (0 in the panel's gauges).")) \
    X(uint32_t, word16, 0,                                                                            \
      FieldDecl("word16").key("word16").about("Stored header word at offset 16 (100 in the panel's gauges).")) \
    X(uint32_t, word20, 0,                                                                            \
      FieldDecl("word20").key("word20").about("Stored header word at offset 20 (100 in the panel's gauges).")) \
    X(uint32_t, lengthAfter, 0,                                                                       \
      FieldDecl("lengthAfter").form(FieldForm::Derived).unit("bytes").about("The length of the stream after this field.")) \
    X(std::string, signature, {},                                                                     \
      FieldDecl("signature").form(FieldForm::Derived).fixedText(kSignatureSize)                      \
          .about("The format's signature, NUL-padded."))                                              \
    X(uint32_t, word78, 0,                                                                            \
      FieldDecl("word78").key("word78").about("Stored word after the signature (1 in the panel's gauges).")) \
    X(uint32_t, word82, 0, FieldDecl("word82").key("word82").about("Stored word after that (1 in the panel's gauges)."))

/// The state's header: the fields before the element list, the signature (NUL-padded ASCII) and
/// the two words after it.
/// Its members are the entries of GAUGECTL_STATE_FIELDS, in stream order; the table of fields
/// (GaugeFields.h) and the look schema describe each.
struct GAUGEFORMAT_EXPORT GaugeState {
    GAUGECTL_STATE_FIELDS(GAUGECTL_DECLARE_MEMBER)
    std::vector<Element> elements;     ///< in stream order
    std::array<uint8_t, 16> trailer {};   ///< the bytes after the end marker

    /// Equal when every stored field is.

    bool operator==(const GaugeState&) const = default;

    /// The element with this instance name, or nullptr.
    const Element* findByInstanceName(const std::string& instanceName) const;
    /// The element with this instance name, or nullptr; writable.
    Element* findByInstanceName(const std::string& instanceName);
    /// The first element of this kind, or nullptr.
    const Element* findByKind(uint32_t kind) const;
};

} // namespace gaugectl::format
