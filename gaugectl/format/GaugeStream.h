#pragma once

/// @file
/// Reading and writing gauge state streams. The reader takes untrusted bytes: every read is
/// bounds-checked and a stream that departs from the layout is refused with a reason (a
/// binfmt::Error: "gauge state: name not ended by NUL at offset 745"), never half-read. Reader and
/// writer walk the same table of fields (GaugeFields.h), so each mirrors the other field for field.
/// Standard library only.

#include "gaugectl/format/GaugeState.h"

#include "binfmt/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gaugectl::format {

// Format constants. Offsets count from the stream's first byte.
constexpr uint32_t kFormatVersion = 0x00010000;   ///< the only format version read and written
/// The signature every stream carries at kSignatureOffset.
constexpr std::string_view kSignature = "VORANDEL_FILE_STATE_STREAM_SIGNATURE_TAG_19990101";
constexpr size_t kSignatureSize = 50;            ///< the signature and its NUL
constexpr size_t kLengthFieldOffset = 24;        ///< the length of everything after this field
constexpr size_t kLengthCountsFrom = kLengthFieldOffset + 4;   ///< where the bytes that length counts start
constexpr size_t kSignatureOffset = kLengthCountsFrom;         ///< where the signature starts
constexpr size_t kElementListOffset = kSignatureOffset + kSignatureSize + 8;   ///< where the first element starts
constexpr size_t kElementHeaderSize = 16;        ///< kind, kind again, layout version, category
constexpr size_t kEndMarkerSize = 4;             ///< the end marker after the last element
constexpr size_t kTrailerSize = 16;              ///< the trailer's digest

// Payload sizes by kind. The scale labels' payload is this fixed part plus the font name and its NUL.
constexpr size_t kRootPayloadSize = 16;          ///< the root's payload
constexpr size_t kLayerPayloadSize = 56;         ///< the control layer's payload
constexpr size_t kNeedlePayloadSize = 128;       ///< a needle's payload
constexpr size_t kCapPayloadSize = 112;          ///< the cap's payload: a needle's without length and tip length
constexpr size_t kBandPayloadSize = 140;         ///< a range's or the scale background's payload
constexpr size_t kLabelsFixedPayloadSize = 72;   ///< the scale labels' payload without the font name
constexpr size_t kLabelsFontOffset = 24;         ///< the font name starts here in the labels payload
constexpr size_t kMarksPayloadSize = 116;        ///< a set of marks' payload
constexpr size_t kBackgroundPayloadSize = 108;   ///< the background's payload, either form

static_assert(kSignature.size() + 1 == kSignatureSize);
static_assert(kElementListOffset == 86);
static_assert(kCapPayloadSize + 2 * sizeof(double) == kNeedlePayloadSize);

/// A colour field, told apart from a plain 32-bit field for whoever shows the value.
struct ColourValue {
    Argb argb = 0;   ///< the colour as stored, 0xAARRGGBB
};

/// One decoded field as the reader saw it: a 32-bit word, a float, a double, a colour, a string
/// (without its NUL) or raw bytes.
using FieldValue = std::variant<uint32_t, float, double, ColourValue, std::string_view, std::span<const uint8_t>>;

/// Observes a read as it goes, field by field (the dump tool prints a stream this way). A section
/// opens each part of the stream: the header, every element, its payload, the end marker, the trailer.
class GAUGEFORMAT_EXPORT FieldTrace {
public:
    virtual ~FieldTrace() = default;
    /// A part of the stream starts at offset: "header", an element's kind and name, "payload", ...
    virtual void section(size_t offset, std::string_view title) = 0;
    /// The field name was read at offset, as value.
    virtual void field(size_t offset, std::string_view name, const FieldValue& value) = 0;
};

/// Reads a whole stream. Refuses another format version, a length at offset 24 other than the
/// stream's size minus 28, another signature, an unknown element kind, a repeated kind that differs,
/// a layout version or category that does not fit the kind, elements out of order (the root first,
/// then a control layer before any drawn element), a repeated instance name, a name without its
/// NUL, a short payload, a missing end marker, bytes after the trailer and a trailer that does not
/// match stateTrailer().
GAUGEFORMAT_EXPORT binfmt::Result<GaugeState> readGaugeState(std::span<const uint8_t> bytes);
/// The same, reporting every field read to trace (which may be null) up to the point of refusal.
GAUGEFORMAT_EXPORT binfmt::Result<GaugeState> readGaugeState(std::span<const uint8_t> bytes, FieldTrace* trace);

/// Writes every field as the struct holds it, the length at offset 24 and the trailer included; the
/// signature is written NUL-padded to its 50 bytes. The payload alternative decides the layout (the
/// needle's two extra doubles are written only for the needle kind). sealGaugeState() makes the
/// derived fields right first.
GAUGEFORMAT_EXPORT std::vector<uint8_t> writeGaugeState(const GaugeState& state);

/// The state trailer: the 128-bit FNV-1a digest (offset basis 0x6c62272e07bb014262b821756295c58d,
/// prime 2^88 + 0x13b) of the 56 payload bytes of the first control layer as they are written,
/// stored least significant byte first. Gauges whose dial placement, angles, range and mark count
/// agree share a trailer. Without a control layer it is the digest of no bytes.
GAUGEFORMAT_EXPORT std::array<uint8_t, 16> stateTrailer(const GaugeState& state);

/// Fills the fields that follow from the rest: the length at offset 24 and the trailer.
GAUGEFORMAT_EXPORT void sealGaugeState(GaugeState& state);

/// The element kind's plain English name ("needle", "control layer"), or "unknown".
GAUGEFORMAT_EXPORT std::string_view kindName(uint32_t kind);

/// What readGaugeState expects of an element's header besides its kind.
struct KindRules {
    uint32_t layoutVersion = 0;   ///< the layout version the kind is stored with
    uint32_t category = 0;        ///< the category the kind is stored with
};
/// The rules for a known kind; false for an unknown one.
GAUGEFORMAT_EXPORT bool kindRules(uint32_t kind, KindRules& rules);

} // namespace gaugectl::format
