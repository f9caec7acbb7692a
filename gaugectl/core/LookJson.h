#pragma once

/// @file
/// A gauge state as JSON text, for reading, reviewing and editing a look by hand, and back.
///
/// The JSON names each field by what it means when drawn (GaugeLook.h): the dial rectangle in
/// percent, angles in degrees, colours as "#AARRGGBB", lengths in U, coded choices by name ("keyline",
/// "metallic", "tapered") where the code has one and as the stored number where it has none. Fields
/// whose meaning is not known keep their stored value under the name of their offset ("word52"); the
/// few whose value is the same in every known stream ("word16": 5, the zero reserved bytes) are
/// written only where they differ from it. Keys follow the order of the stream. Each element is an
/// object of its names and one payload, keyed by the element's kind:
///     { "name": "Needle", "instanceName": "Needle1", "needle": { ..., "length": 54.1 } }
/// What follows from the rest is not written: the kind's layout version and category, the format
/// version, the signature, the length at offset 24 and the trailer are made again on the way back.
///
/// Numbers come back bit for bit: a float or double is written in the shortest decimal form that
/// reads back as the same bits, and as its bits in hexadecimal ("0x7ff8000000000000") where no
/// JSON number does (NaN, infinities, negative zero). Names that are not valid UTF-8 are written as
/// {"hex": "..."}. So for every stream that readGaugeState accepts, jsonToStream(streamToJson(s)) is s.
/// The JSON Schema of the form, lookJsonSchema(), is written from the same table of fields as the
/// form itself; the build writes it as gauge-look.schema.json (installed under share/VorandelGauge/).

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/LookExtras.h"
#include "binfmt/Result.h"
#include "gaugectl/format/GaugeState.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gaugectl {

/// The rule a JSON look, or a look file, broke.
enum class LookJsonRule {
    MalformedJson,   ///< not JSON text, text after the document, a key repeated in its object, or text
                     ///< that is not Unicode (bytes that are not UTF-8, an escaped lone surrogate)
    WrongType,       ///< e.g. a string where a number belongs
    OutOfRange,      ///< a number its field cannot hold
    MissingField,    ///< a field the form needs is absent
    UnknownField,    ///< a key the form does not know
    InvalidValue,    ///< a colour, a name of a choice or a hex string that does not parse, a NUL in a name
    InvalidState,    ///< the elements break a rule of the stream: the root first, a layer before drawn elements,
                     ///< unique instance names
    InvalidStream,   ///< a binary stream that readGaugeState refuses; the detail is its message
    Unreadable,      ///< a file that cannot be read
    NotInStream,     ///< members of the JSON form beyond the stream (LookExtras), where a stream is made;
                     ///< the path is the first such member's, the detail names them all
};

/// Where and why: "elements[3].needle.length: value out of range: 1e+39 does not fit a float".
struct GAUGECORE_EXPORT LookJsonError {
    LookJsonRule rule = LookJsonRule::MalformedJson;   ///< the rule broken
    std::string path;     ///< of the value, as "elements[3].needle.length"; empty for the whole input;
                          ///< for a file that cannot be read (Unreadable), the file's
    std::string detail;   ///< what is wrong with the value, in words

    /// The whole message: the path, the rule's name and the detail.
    std::string message() const;
};

/// A value of the JSON form, or the error that kept it from being made.
template <typename T>
using LookJsonResult = binfmt::Result<T, LookJsonError>;

/// "wrong type", "value out of range", ...
GAUGECORE_EXPORT std::string_view lookJsonRuleName(LookJsonRule rule);

/// The JSON text of a state that readGaugeState accepted (UTF-8, indented, ending in a newline).
GAUGECORE_EXPORT QByteArray gaugeStateToJson(const gaugectl::format::GaugeState& state);
/// The JSON text of a stream; a stream that readGaugeState refuses is refused with its message.
GAUGECORE_EXPORT LookJsonResult<QByteArray> streamToJson(std::span<const uint8_t> stream);

/// A JSON look: its gauge state and what it says beyond it.
struct GAUGECORE_EXPORT JsonLook {
    gaugectl::format::GaugeState state;   ///< sealed, as readGaugeState accepts it
    LookExtras extras;                    ///< the members no stream holds; empty for a look a stream can hold
};

/// Reads JSON text into a state, sealed (length and trailer made), that readGaugeState accepts,
/// and the optional members beyond the stream: the layer's "scale" and the labels' "prefix",
/// "suffix", "divide", "locale" and "texts". A mapping its scale cannot take (a logarithm of a
/// range not above 0, a table whose points do not rise) is refused with its path. Text larger
/// than 64 MiB is refused unread, as readLookFile refuses such a file.
GAUGECORE_EXPORT LookJsonResult<JsonLook> lookFromJson(const QByteArray& json);
/// The state of JSON text, as lookFromJson reads it; a look with members beyond the stream is
/// refused (NotInStream), naming each of them, since the state alone would lose them.
GAUGECORE_EXPORT LookJsonResult<gaugectl::format::GaugeState> gaugeStateFromJson(const QByteArray& json);
/// The stream of JSON text; refused as gaugeStateFromJson refuses.
GAUGECORE_EXPORT LookJsonResult<std::vector<uint8_t>> jsonToStream(const QByteArray& json);

/// The JSON Schema (draft 2020-12) of the form, field by field, as indented UTF-8 text.
GAUGECORE_EXPORT QByteArray lookJsonSchema();

/// True when bytes look like JSON text (an object, after an optional byte order mark and blanks)
/// rather than a binary stream, which starts with its format version.
GAUGECORE_EXPORT bool isJsonText(std::span<const uint8_t> bytes);

/// Reads a look from a file or a Qt resource (":/looks/dial.json"): JSON text or a binary stream,
/// told apart by isJsonText. Returns a stream that readGaugeState accepts; a JSON look with members
/// beyond the stream is refused (NotInStream), as jsonToStream refuses it.
GAUGECORE_EXPORT LookJsonResult<std::vector<uint8_t>> readLookFile(const QString& path);
/// A look in bytes, JSON text or a binary stream (told apart by isJsonText), with what a JSON look
/// says beyond the stream; a stream has no extras.
GAUGECORE_EXPORT LookJsonResult<JsonLook> readLook(const QByteArray& bytes);
/// A look from a file or a Qt resource, as readLookFile reads it, with what a JSON look says
/// beyond the stream kept rather than refused.
GAUGECORE_EXPORT LookJsonResult<JsonLook> readLook(const QString& path);

} // namespace gaugectl
