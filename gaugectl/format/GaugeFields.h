#pragma once

/// @file
/// The table of fields: every stored field of a gauge state, made from the lists of fields that
/// also declare the structs' members (GaugeState.h). Each row gives the field's place and stored
/// type, its name by meaning, where the JSON form keeps it, its coded choices, unit, usual value and
/// a one-line description. The binary reader and writer, the field trace, the JSON form and its
/// schema all walk these tables, so a field is one entry of its list (plus whatever draws it).
/// Standard library only.

#include "gaugectl/format/GaugeFormatExport.h"
#include "gaugectl/format/GaugeState.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace gaugectl::format {

/// How a field is stored in the stream, little-endian.
enum class StoredType {
    U32,
    F32,
    F64,
    Bytes,       ///< a fixed number of raw bytes
    Text,        ///< UTF-8 up to and including its NUL
    FixedText,   ///< UTF-8 NUL-padded to a fixed size
};

/// How the JSON form shows a field.
enum class FieldForm {
    Number,    ///< a whole number, float or double as stored
    Colour,    ///< "#AARRGGBB"
    Flag,      ///< true (1), false (0), or another stored value as its number
    Choice,    ///< the name of a coded choice, or the code where it has none
    Hex,       ///< raw bytes as hexadecimal digits
    Text,      ///< a name: a string, or {"hex": ...} where it is not UTF-8
    Derived,   ///< not written: made again from the rest (format version, kinds, length...)
};

/// A coded choice and its name in the JSON form.
struct FieldChoice {
    uint32_t code;            ///< the stored code
    std::string_view name;    ///< its name in the JSON form
};

/// A named set of choices, described once for the schema.
struct FieldChoices {
    std::string_view name;                 ///< the set's name in the schema
    std::string_view description;          ///< what the choices mean, for the schema
    std::span<const FieldChoice> items;    ///< the choices
};

/// A field of an object, for reading and for writing.
using FieldRef = std::variant<uint32_t*, float*, double*, std::span<uint8_t>, std::string*>;
/// A field of an object, for reading only.
using ConstFieldRef = std::variant<const uint32_t*, const float*, const double*, std::span<const uint8_t>, const std::string*>;

/// One stored field of an Owner (GaugeState, Element or Payload).
template <typename Owner>
struct Field {
    /// Offset from the start of the owner's bytes; a field after a Text field counts from the byte
    /// after that text's NUL.
    uint32_t offset = 0;
    StoredType stored = StoredType::U32;   ///< how the field is stored
    uint32_t size = 0;                  ///< bytes; for Text, 0
    std::string_view name;              ///< by meaning where known, else by offset ("word52")
    std::string_view group;             ///< the JSON object holding the field, or empty
    std::string_view key;               ///< the JSON key
    std::string_view oldKey;            ///< a former key the JSON reader still accepts, or empty
    FieldForm form = FieldForm::Number;      ///< how the JSON form shows it
    const FieldChoices* choices = nullptr;   ///< for a Choice, its choices; else null
    std::string_view unit;              ///< "U", "degrees", "percent", ... or empty
    bool hasUsual = false;              ///< written in JSON only where it differs from usual
    uint32_t usual = 0;                 ///< (for Hex, every byte zero)
    std::string_view description;       ///< what the field means, for the schema
    FieldRef (*ref)(Owner&) = nullptr;                ///< the field in an owner, to write to
    ConstFieldRef (*cref)(const Owner&) = nullptr;    ///< the field in an owner, to read
};

using StateField = Field<GaugeState>;     ///< a field of the stream's header
using ElementField = Field<Element>;      ///< a field of an element's header
using PayloadField = Field<Payload>;      ///< a field of an element's payload

/// A JSON group: an object of consecutive fields.
struct FieldGroup {
    std::string_view key;            ///< the group's JSON key ("outline")
    std::string_view description;    ///< what the group holds, for the schema
};

/// What the format fixes for each element kind, and the key of its payload in the JSON form.
struct ElementKind {
    uint32_t kind;                  ///< the kind's code (kKindNeedle, ...)
    uint32_t category;              ///< the category it is stored with
    uint32_t layoutVersion;         ///< the layout version it is stored with
    size_t payloadSize;             ///< for the scale labels, the part besides the font name
    std::string_view name;          ///< plain English: "control layer"
    std::string_view key;           ///< the JSON key of its payload: "layer"
    std::string_view description;   ///< what the element is, for the schema
};

/// Every known kind, in the order the JSON form looks for them.
GAUGEFORMAT_EXPORT std::span<const ElementKind> elementKinds();
/// A known kind's entry, or nullptr.
GAUGEFORMAT_EXPORT const ElementKind* elementKind(uint32_t kind);

/// The state's header fields, in stream order: those before the element list and the signature
/// with the two words after it.
GAUGEFORMAT_EXPORT std::span<const StateField> stateFields();
/// An element's header: its kind, repeated kind, layout version, category, and its two names.
GAUGEFORMAT_EXPORT std::span<const ElementField> elementFields();
/// The payload fields of a kind, in stream order; empty for an unknown kind.
GAUGEFORMAT_EXPORT std::span<const PayloadField> payloadFields(uint32_t kind);
/// Every named set of choices, for the schema.
GAUGEFORMAT_EXPORT std::span<const FieldChoices* const> fieldChoiceSets();
/// The description of a JSON group ("outline", "fill", ...); empty for an unknown key.
GAUGEFORMAT_EXPORT std::string_view fieldGroupDescription(std::string_view key);

/// The name of a choice's code, or empty where it has none.
GAUGEFORMAT_EXPORT std::string_view choiceName(const FieldChoices& choices, uint32_t code);

} // namespace gaugectl::format
