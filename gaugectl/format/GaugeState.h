#pragma once

/// @file
/// The gauge state stream, parsed into plain structs. The reader fills these from bytes and the
/// writer turns them back into bytes, field for field; nothing here knows about drawing. Members
/// are named by what they mean where that is known and by their offset where it is not; the table
/// of fields (GaugeFields.h) says what each is. Depends on the standard library alone.

#include "gaugectl/format/GaugeFormatExport.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

/// The gauge state stream: its parsed structs, the table of its fields, its reader and writer.
namespace gaugectl::format {

// Element kinds.
constexpr uint32_t kKindRoot = 1503;              ///< the root: the control's size in pixels
constexpr uint32_t kKindLayer = 1505;             ///< the control layer: dial rectangle, angles, scale
constexpr uint32_t kKindNeedle = 1515;            ///< a needle
constexpr uint32_t kKindCap = 1507;               ///< the cap over the pivot
constexpr uint32_t kKindRange = 1523;             ///< a range band along the scale
constexpr uint32_t kKindLabels = 1521;            ///< the scale labels
constexpr uint32_t kKindMarks = 1519;             ///< a set of scale marks
constexpr uint32_t kKindScaleBackground = 1524;   ///< the band beneath the scale
constexpr uint32_t kKindBackground = 1508;        ///< the background, first form (full dials)
constexpr uint32_t kKindBackgroundAlt = 1509;     ///< the background, second form (quarter and arc dials)
constexpr uint32_t kEndMarker = 1999;             ///< the word that ends the element list

// Categories.
constexpr uint32_t kCategoryRoot = 2002;    ///< the category of the root element
constexpr uint32_t kCategoryLayer = 2001;   ///< the category of the control layer
constexpr uint32_t kCategoryDrawn = 2000;   ///< the category of every drawn element

/// A colour as stored: 0xAARRGGBB.
using Argb = uint32_t;

/// Outline run: 1, style code, line width, line colour.
struct OutlineRun {
    uint32_t one = 1;      ///< 1 in every known stream
    uint32_t style = 0;    ///< how the line is drawn (over or beneath the fill), a code
    float width = 0.0f;    ///< line width, U
    Argb color = 0;        ///< line colour

    /// Equal when every stored field is.
    bool operator==(const OutlineRun&) const = default;
};

/// Fill run: 1, 0, fill type code, first colour, second colour, 100.
struct FillRun {
    uint32_t one = 1;          ///< 1 in every known stream
    uint32_t zero = 0;         ///< 0 in every known stream
    uint32_t type = 0;         ///< the kind of fill (flat, lit across, ...), a code
    Argb color1 = 0;           ///< first colour
    Argb color2 = 0;           ///< second colour
    uint32_t hundred = 100;    ///< 100 in every known stream

    /// Equal when every stored field is.
    bool operator==(const FillRun&) const = default;
};

/// Every drawn element's payload starts with 16 bytes (zero in every stored stream) and the value 5.
struct DrawnLead {
    std::array<uint8_t, 16> reserved {};   ///< zero in every known stream
    uint32_t five = 5;                     ///< 5 in every known stream

    /// Equal when every stored field is.
    bool operator==(const DrawnLead&) const = default;
};

/// The root element's payload (kind 1503): the control's rectangle.
struct RootPayload {
    ///@{
    /// The control's rectangle, in pixels.
    float left = 0, top = 0, width = 0, height = 0;
    ///@}

    /// Equal when every stored field is.
    bool operator==(const RootPayload&) const = default;
};

/// The control layer's payload (kind 1505): where the dial stands, its angles and its scale.
struct LayerPayload {
    ///@{
    /// The dial rectangle, in percent of the root's.
    float left = 0, top = 0, width = 0, height = 0;
    ///@}
    double startAngle = 0;                            ///< where the scale starts, degrees from straight down, clockwise
    double sweep = 0;                                 ///< the scale's sweep, degrees, clockwise
    double minimum = 0;                               ///< the value at the start of the scale
    double maximum = 0;                               ///< the value at its end
    uint32_t majorCount = 0;                          ///< major divisions' marks, both ends included
    uint32_t word52 = 0;                              ///< stored word of unknown meaning (2 in known streams)

    /// Equal when every stored field is.
    bool operator==(const LayerPayload&) const = default;
};

/// Needle (kind 1515) and cap (kind 1507) share one layout; the cap's payload ends before length.
/// The meaning of each field is in the table of fields (GaugeFields.h).
struct PointerPayload {
    DrawnLead lead;                                   ///< the drawn elements' common start
    OutlineRun outline;                               ///< the outline
    FillRun fill;                                     ///< the fill
    uint32_t shape = 0;                               ///< disc, bar or tapered pointer, a code
    std::array<uint8_t, 16> reserved64 {};            ///< sixteen stored bytes
    ///@{
    /// Opacity of the fill and of the outline, percent.
    float fillOpacity = 0, outlineOpacity = 0;
    ///@}
    uint32_t castsShadow = 0;                         ///< whether the element casts a shadow
    ///@{
    /// The shadow's offset to the right and downward, U.
    float shadowRight = 0, shadowDown = 0;
    ///@}
    Argb shadowColor = 0;                             ///< the shadow's colour
    double width = 0;       ///< needle: width at the pivot; cap: diameter
    double length = 0;      ///< needle only
    double tipLength = 0;   ///< needle only

    /// Equal when every stored field is.
    bool operator==(const PointerPayload&) const = default;
};

/// Range (kind 1523) and scale background (kind 1524) share one layout.
struct BandPayload {
    DrawnLead lead;              ///< the drawn elements' common start
    uint32_t tapered = 0;        ///< whether the width runs from startWidth to endWidth
    ///@{
    /// The shares of the band's width inside and outside its radius, percent.
    double insidePercent = 0, outsidePercent = 0;
    ///@}
    ///@{
    /// The start angle and sweep the band was designed on, degrees; kept, not drawn.
    double designStartAngle = 0, designSweep = 0;
    ///@}
    ///@{
    /// The first scale value the band covers, and how many values it covers from there.
    double firstValue = 0, valueSpan = 0;
    ///@}
    OutlineRun outline;          ///< the outline
    FillRun fill;                ///< the fill
    ///@{
    /// Width at the first value, the band's reference radius, width at the last value; U.
    double startWidth = 0, radius = 0, endWidth = 0;
    ///@}
    uint32_t baseLine = 0;       ///< whether the outline runs along the reference radius only

    /// Equal when every stored field is.
    bool operator==(const BandPayload&) const = default;
};

/// Scale labels, kind 1521.
struct LabelsPayload {
    DrawnLead lead;            ///< the drawn elements' common start
    uint32_t word20 = 0;       ///< stored word of unknown meaning (1 in known streams)
    std::string fontFace;      ///< the font family, stored UTF-8 with its NUL
    Argb textColor = 0;        ///< text colour
    double textSize = 0;       ///< the font's size, U
    uint32_t bold = 0;         ///< bold text
    double innerRadius = 0;    ///< where the labels' inner edges stand, U
    ///@{
    /// Decimals shown, how the labels stand (a code), least gap between labels in percent, extra
    /// turn of each label, and whether the first and the last label are shown.
    uint32_t decimals = 0, orientation = 0, minimumGapPercent = 0, turn = 0, showFirst = 0, showLast = 0;
    ///@}

    /// Equal when every stored field is.
    bool operator==(const LabelsPayload&) const = default;
};

/// Scale marks, kind 1519.
struct MarksPayload {
    DrawnLead lead;         ///< the drawn elements' common start
    OutlineRun outline;     ///< the marks' outline
    FillRun fill;           ///< the marks' fill
    ///@{
    /// Where the marks stand on their radius (a code), whether marks stand at both ends too,
    /// subdivisions per major interval at most, whether the set stands on the subdivisions, and the
    /// least distance between neighbouring marks.
    uint32_t placement = 0, includeEnds = 0, subdivisions = 0, onSubdivisions = 0, minimumSpacing = 0;
    ///@}
    ///@{
    /// Mark width, mark length and the radius the marks stand on, U.
    double width = 0, length = 0, radius = 0;
    ///@}
    ///@{
    /// Whether the set is drawn, antialiased, and snapped to device pixels where level or upright.
    uint32_t visible = 0, antialiased = 0, snapped = 0;
    ///@}

    /// Equal when every stored field is.
    bool operator==(const MarksPayload&) const = default;
};

/// The face run of a background: a fill run whose last word is a third colour (kind 1508) or 100
/// (kind 1509), followed by the face's style index.
struct FaceRun {
    uint32_t one = 1;       ///< 1 in every known stream
    uint32_t zero = 0;      ///< 0 in every known stream
    uint32_t type = 0;      ///< the kind of fill, a code
    Argb color1 = 0;        ///< first colour
    Argb color2 = 0;        ///< second colour
    uint32_t accent = 0;    ///< a third colour (kind 1508) or 100 (kind 1509)
    uint32_t style = 0;     ///< the face's style index

    /// Equal when every stored field is.
    bool operator==(const FaceRun&) const = default;
};

/// Background, kinds 1508 and 1509.
struct BackgroundPayload {
    DrawnLead lead;         ///< the drawn elements' common start
    OutlineRun outline;     ///< the outline
    FaceRun face;           ///< the face
    FillRun rim;            ///< the rim's fill
    uint32_t rimDrawn = 0;  ///< whether the rim is drawn
    double rimWidth = 0;    ///< the rim's width, U
    double light = 0;       ///< the light's direction over the face

    /// Equal when every stored field is.
    bool operator==(const BackgroundPayload&) const = default;
};

/// An element's payload: one struct per layout.
using Payload = std::variant<RootPayload, LayerPayload, PointerPayload, BandPayload, LabelsPayload,
                             MarksPayload, BackgroundPayload>;

/// One element of the stream: its header, names and payload.
struct Element {
    uint32_t kind = 0;            ///< the element's kind (kKindNeedle, ...)
    uint32_t kindAgain = 0;       ///< the kind, stored twice
    uint32_t layoutVersion = 0;   ///< the version of the payload's layout
    uint32_t category = 0;        ///< kCategoryRoot, kCategoryLayer or kCategoryDrawn
    std::string name;           ///< UTF-8, without the NUL
    std::string instanceName;   ///< UTF-8, without the NUL
    Payload payload;            ///< the payload, by the kind's layout

    /// Equal when every stored field is.
    bool operator==(const Element&) const = default;
};

/// A whole gauge state stream: the header, the elements in stream order and the trailer.
struct GAUGEFORMAT_EXPORT GaugeState {
    uint32_t formatVersion = 0;        ///< 0x00010000 (kFormatVersion)
    uint32_t widthHimetric = 0;        ///< the control's width, in hundredths of a millimetre
    uint32_t heightHimetric = 0;       ///< the control's height, in hundredths of a millimetre
    ///@{
    /// Stored words of unknown meaning, by their offsets.
    uint32_t word12 = 0, word16 = 0, word20 = 0;
    ///@}
    uint32_t lengthAfter = 0;          ///< bytes after offset 28, to the end of the stream
    std::string signature;             ///< 49 ASCII characters, without the NUL
    ///@{
    /// Stored words of unknown meaning, by their offsets.
    uint32_t word78 = 0, word82 = 0;
    ///@}
    std::vector<Element> elements;     ///< in stream order
    std::array<uint8_t, 16> trailer {};   ///< the digest that seals the stream (sealGaugeState)

    /// Equal when every stored field is.
    bool operator==(const GaugeState&) const = default;

    /// The element with this instance name, or nullptr.
    const Element* findByInstanceName(const std::string& instanceName) const;
    /// The element with this instance name, or nullptr.
    Element* findByInstanceName(const std::string& instanceName);
    /// The first element of this kind, or nullptr.
    const Element* findByKind(uint32_t kind) const;
};

} // namespace gaugectl::format
