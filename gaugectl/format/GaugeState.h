#pragma once

// The gauge state stream, parsed into plain structs. The reader fills these from bytes and the
// writer turns them back into bytes, field for field; nothing here knows about drawing.
// Depends on the standard library alone.

#include "gaugectl/format/GaugeFormatExport.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace gaugefmt {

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

// Needle (kind 1515) and cap (kind 1507) share one layout; the cap's payload ends before d112.
struct PointerPayload {
    DrawnLead lead;
    OutlineRun outline;
    FillRun fill;
    uint32_t word60 = 0;
    std::array<uint8_t, 16> reserved64 {};
    float f80 = 0, f84 = 0;
    uint32_t word88 = 0;
    float f92 = 0, f96 = 0;
    Argb color100 = 0;
    double d104 = 0;
    double d112 = 0;   // needle only
    double d120 = 0;   // needle only

    bool operator==(const PointerPayload&) const = default;
};

// Range (kind 1523) and scale background (kind 1524) share one layout.
struct BandPayload {
    DrawnLead lead;
    uint32_t word20 = 0;
    double d24 = 0, d32 = 0, d40 = 0, d48 = 0, d56 = 0, d64 = 0;
    OutlineRun outline;
    FillRun fill;
    double d112 = 0, d120 = 0, d128 = 0;
    uint32_t word136 = 0;

    bool operator==(const BandPayload&) const = default;
};

// Scale labels, kind 1521.
struct LabelsPayload {
    DrawnLead lead;
    uint32_t word20 = 0;
    std::string fontFace;      // stored UTF-8 with its NUL
    Argb textColor = 0;
    double textSize = 0;
    uint32_t word12 = 0;       // offsets from F, the byte after the font name's NUL
    double d16 = 0;
    uint32_t word24 = 0, word28 = 0, word32 = 0, word36 = 0, word40 = 0, word44 = 0;

    bool operator==(const LabelsPayload&) const = default;
};

// Scale marks, kind 1519.
struct MarksPayload {
    DrawnLead lead;
    OutlineRun outline;
    FillRun fill;
    uint32_t word60 = 0, word64 = 0, word68 = 0, word72 = 0, word76 = 0;
    double d80 = 0, d88 = 0, d96 = 0;
    uint32_t word104 = 0, word108 = 0, word112 = 0;

    bool operator==(const MarksPayload&) const = default;
};

// Background, kinds 1508 and 1509. Offsets 36 to 63 are the face run; in kind 1508 word56 is a
// third colour and word60 the style index, in kind 1509 they read 100 and 3.
struct BackgroundPayload {
    DrawnLead lead;
    OutlineRun outline;
    uint32_t word36 = 0, word40 = 0, word44 = 0;
    Argb color48 = 0, color52 = 0;
    uint32_t word56 = 0;
    uint32_t word60 = 0;
    FillRun fill;
    uint32_t word88 = 0;
    double d92 = 0;
    std::array<uint8_t, 8> bytes100 {};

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

} // namespace gaugefmt
