#pragma once

// The gauge state stream, parsed into plain structs. The reader fills these from bytes and the
// writer turns them back into bytes, field for field; nothing here knows about drawing. Members
// are named by what they mean where that is known and by their offset where it is not; the table
// of fields (GaugeFields.h) says what each is. Depends on the standard library alone.

#include "gaugectl/format/GaugeFormatExport.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace gaugectl::format {

// Element kinds.
constexpr uint32_t kKindRoot = 1503;
constexpr uint32_t kKindLayer = 1505;
constexpr uint32_t kKindNeedle = 1515;
constexpr uint32_t kKindCap = 1507;
constexpr uint32_t kKindRange = 1523;
constexpr uint32_t kKindLabels = 1521;
constexpr uint32_t kKindMarks = 1519;
constexpr uint32_t kKindScaleBackground = 1524;
constexpr uint32_t kKindBackground = 1508;      // first form (full dials)
constexpr uint32_t kKindBackgroundAlt = 1509;   // second form (quarter and arc dials)
constexpr uint32_t kEndMarker = 1999;

// Categories.
constexpr uint32_t kCategoryRoot = 2002;
constexpr uint32_t kCategoryLayer = 2001;
constexpr uint32_t kCategoryDrawn = 2000;

// A colour as stored: 0xAARRGGBB.
using Argb = uint32_t;

// Outline run: 1, style code, line width, line colour.
struct OutlineRun {
    uint32_t one = 1;
    uint32_t style = 0;
    float width = 0.0f;
    Argb color = 0;

    bool operator==(const OutlineRun&) const = default;
};

// Fill run: 1, 0, fill type code, first colour, second colour, 100.
struct FillRun {
    uint32_t one = 1;
    uint32_t zero = 0;
    uint32_t type = 0;
    Argb color1 = 0;
    Argb color2 = 0;
    uint32_t hundred = 100;

    bool operator==(const FillRun&) const = default;
};

// Every drawn element's payload starts with 16 bytes (zero in every stored stream) and the value 5.
struct DrawnLead {
    std::array<uint8_t, 16> reserved {};
    uint32_t five = 5;

    bool operator==(const DrawnLead&) const = default;
};

struct RootPayload {
    float left = 0, top = 0, width = 0, height = 0;   // pixels

    bool operator==(const RootPayload&) const = default;
};

struct LayerPayload {
    float left = 0, top = 0, width = 0, height = 0;   // dial rectangle, percent of the root
    double startAngle = 0;                            // degrees from straight down, clockwise
    double sweep = 0;                                 // degrees, clockwise
    double minimum = 0;
    double maximum = 0;
    uint32_t majorCount = 0;                          // both ends included
    uint32_t word52 = 0;

    bool operator==(const LayerPayload&) const = default;
};

// Needle (kind 1515) and cap (kind 1507) share one layout; the cap's payload ends before length.
// The meaning of each field is in the table of fields (GaugeFields.h).
struct PointerPayload {
    DrawnLead lead;
    OutlineRun outline;
    FillRun fill;
    uint32_t shape = 0;
    std::array<uint8_t, 16> reserved64 {};
    float fillOpacity = 0, outlineOpacity = 0;        // percent
    uint32_t castsShadow = 0;
    float shadowRight = 0, shadowDown = 0;            // U
    Argb shadowColor = 0;
    double width = 0;       // needle: width at the pivot; cap: diameter
    double length = 0;      // needle only
    double tipLength = 0;   // needle only

    bool operator==(const PointerPayload&) const = default;
};

// Range (kind 1523) and scale background (kind 1524) share one layout.
struct BandPayload {
    DrawnLead lead;
    uint32_t tapered = 0;
    double insidePercent = 0, outsidePercent = 0;
    double designStartAngle = 0, designSweep = 0;
    double firstValue = 0, valueSpan = 0;
    OutlineRun outline;
    FillRun fill;
    double startWidth = 0, radius = 0, endWidth = 0;   // U
    uint32_t baseLine = 0;

    bool operator==(const BandPayload&) const = default;
};

// Scale labels, kind 1521.
struct LabelsPayload {
    DrawnLead lead;
    uint32_t word20 = 0;
    std::string fontFace;      // stored UTF-8 with its NUL
    Argb textColor = 0;
    double textSize = 0;       // U
    uint32_t bold = 0;
    double innerRadius = 0;    // U
    uint32_t decimals = 0, orientation = 0, minimumGapPercent = 0, turn = 0, showFirst = 0, showLast = 0;

    bool operator==(const LabelsPayload&) const = default;
};

// Scale marks, kind 1519.
struct MarksPayload {
    DrawnLead lead;
    OutlineRun outline;
    FillRun fill;
    uint32_t placement = 0, includeEnds = 0, subdivisions = 0, onSubdivisions = 0, minimumSpacing = 0;
    double width = 0, length = 0, radius = 0;   // U
    uint32_t visible = 0, antialiased = 0, snapped = 0;

    bool operator==(const MarksPayload&) const = default;
};

// The face run of a background: a fill run whose last word is a third colour (kind 1508) or 100
// (kind 1509), followed by the face's style index.
struct FaceRun {
    uint32_t one = 1;
    uint32_t zero = 0;
    uint32_t type = 0;
    Argb color1 = 0;
    Argb color2 = 0;
    uint32_t accent = 0;
    uint32_t style = 0;

    bool operator==(const FaceRun&) const = default;
};

// Background, kinds 1508 and 1509.
struct BackgroundPayload {
    DrawnLead lead;
    OutlineRun outline;
    FaceRun face;
    FillRun rim;
    uint32_t rimDrawn = 0;
    double rimWidth = 0;   // U
    double light = 0;

    bool operator==(const BackgroundPayload&) const = default;
};

using Payload = std::variant<RootPayload, LayerPayload, PointerPayload, BandPayload, LabelsPayload,
                             MarksPayload, BackgroundPayload>;

struct Element {
    uint32_t kind = 0;
    uint32_t kindAgain = 0;
    uint32_t layoutVersion = 0;
    uint32_t category = 0;
    std::string name;           // UTF-8, without the NUL
    std::string instanceName;   // UTF-8, without the NUL
    Payload payload;

    bool operator==(const Element&) const = default;
};

struct GAUGEFORMAT_EXPORT GaugeState {
    uint32_t formatVersion = 0;
    uint32_t widthHimetric = 0;
    uint32_t heightHimetric = 0;
    uint32_t word12 = 0, word16 = 0, word20 = 0;
    uint32_t lengthAfter = 0;          // bytes after offset 28, to the end of the stream
    std::string signature;             // 49 ASCII characters, without the NUL
    uint32_t word78 = 0, word82 = 0;
    std::vector<Element> elements;     // in stream order
    std::array<uint8_t, 16> trailer {};

    bool operator==(const GaugeState&) const = default;

    // The element with this instance name, or nullptr.
    const Element* findByInstanceName(const std::string& instanceName) const;
    Element* findByInstanceName(const std::string& instanceName);
    // The first element of this kind, or nullptr.
    const Element* findByKind(uint32_t kind) const;
};

} // namespace gaugectl::format
