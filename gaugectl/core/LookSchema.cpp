/*
 * Builds the JSON Schema of the look form as text in one forward pass, with no document tree
 * behind it. lookJsonSchema drives it: objectOf turns a field table into the members of an object
 * schema, and typeDefs writes the definitions those members point to through "$ref". What no
 * stream holds comes from hand-written JSON text in extensionProperties and readoutProperty. The
 * functions share one SchemaWriter, and its output depends on call order: a key comes before its
 * value, and each open bracket is closed by the code that opened it. Property references are
 * written before their definitions, so the names from typeDef and bytesDef must match the keys
 * under "$defs" exactly.
 */
#include "gaugectl/core/LookJson.h"

#include "gaugectl/core/JsonCodec.h"
#include "gaugectl/format/GaugeFields.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace gaugectl {

namespace {

using namespace json;
using gaugectl::format::FieldForm;
using gaugectl::format::StoredType;

constexpr std::string_view kTitle = "Gauge look";
// The rules in the last sentence (root first, a layer before drawn elements, unique instance
// names) stand in words here, with no schema keyword behind them. A look can therefore pass the
// schema and still be refused as InvalidState when it is read.
constexpr std::string_view kDescription =
    "A gauge state of the gauge control as JSON, as gauge-stream to-json writes it and from-json reads it. Keys "
    "follow the stream's order. Lengths are in U, a hundredth of the dial's diameter; angles in degrees clockwise "
    "from straight down; colours \"#AARRGGBB\". The format version, the signature, each element's layout version "
    "and category, the length at offset 24 and the trailer follow from the rest and are not written. The first "
    "element is the root, a layer comes before any drawn element, and instance names are unique.";

// Writes a schema as the JSON form's own writer writes looks: keys in the order they come.
class SchemaWriter {
public:
    // Must be followed by exactly one value, from raw or from an open and its matching close.
    void key(std::string_view key) { m_text.key(key); }
    void string(std::string_view key, std::string_view value)
    {
        m_text.key(key);
        m_text.raw(jsonString(value));
    }
    // The text goes in as it is, without quoting or escaping, so it must already be one complete
    // JSON value such as false, 0 or an object. Plain words belong in string, which passes them
    // through jsonString.
    void raw(std::string_view key, std::string_view text)
    {
        m_text.key(key);
        m_text.raw(text);
    }
    void open(char bracket) { m_text.open(bracket); }
    void close(char bracket) { m_text.close(bracket); }
    // With an empty text this only begins the array entry; the caller then writes the entry's
    // value itself with open and close.
    void item(std::string_view text)
    {
        m_text.item();
        m_text.raw(text);
    }
    void stringList(std::string_view key, const std::vector<std::string_view>& values)
    {
        m_text.key(key);
        m_text.open('[');
        for (const std::string_view value : values)
            item(jsonString(value));
        m_text.close(']');
    }
    // The name must be one that typeDefs or lookJsonSchema writes as a key under "$defs"; nothing
    // here checks it, and another name would leave a reference that resolves to nothing.
    void ref(std::string_view name) { string("$ref", "#/$defs/" + std::string(name)); }
    QByteArray finish() const { return m_text.finish(); }

private:
    JsonText m_text;
};

// Used both for the reference and for the definition's key, so the two cannot drift apart: size 8
// gives "bytes8" in both places.
std::string bytesDef(uint32_t size)
{
    return "bytes" + std::to_string(size_t { size });
}

// The form decides before the stored type: an F32 field whose form is Colour gives "colour", and
// the second switch is reached only by forms without a definition of their own. A Choice field
// must have its choices set, since the pointer is followed unchecked. Hex fields are kept away
// from here by property, because they would come out as "word".
std::string_view typeDef(StoredType stored, FieldForm form, const gaugectl::format::FieldChoices* choices)
{
    switch (form) {
    case FieldForm::Colour: return "colour";
    case FieldForm::Flag: return "flag";
    case FieldForm::Choice: return choices->name;
    case FieldForm::Text: return "text";
    default: break;
    }
    switch (stored) {
    case StoredType::F32: return "float";
    case StoredType::F64: return "double";
    default: return "word";
    }
}

// A field's description, with its unit and where it is left out.
template <typename Owner>
std::string describe(const gaugectl::format::Field<Owner>& f)
{
    std::string text(f.description);
    if (!f.unit.empty())
        text += " Unit: " + std::string(f.unit) + ".";
    // Hex is asked about first because its usual value is a run of zero bytes, not one number. For
    // another field the number is spelled out: a usual value of 5 adds "Written only where it is
    // not 5."
    if (f.hasUsual && f.form == FieldForm::Hex)
        text += " Written only where the bytes are not all zero.";
    else if (f.hasUsual)
        text += " Written only where it is not " + std::to_string(size_t { f.usual }) + ".";
    return text;
}

template <typename Owner>
void property(SchemaWriter& out, const gaugectl::format::Field<Owner>& f)
{
    // A renamed field gives two properties with the same "$ref", so a value is checked alike under
    // either name. An empty oldKey means the field was never renamed and is skipped. That at most
    // one of the two names is used is enforced in objectOf, not here.
    for (const std::string_view key : { f.key, f.oldKey }) {
        if (key.empty())
            continue;
        out.key(key);
        out.open('{');
        if (f.form == FieldForm::Hex)
            out.ref(bytesDef(f.size));
        else
            out.ref(typeDef(f.stored, f.form, f.choices));
        out.string("description", key == f.key ? describe(f) : "The former name of " + std::string(f.key) + ", still read.");
        out.close('}');
    }
}

// The properties of an object from a table (each run of one group as an object of its own, unless
// the table is that run), then its required keys; extra properties come before and after.
template <typename Owner>
void objectOf(SchemaWriter& out, std::span<const gaugectl::format::Field<Owner>> table, bool isGroup = false,
              const std::function<void()>& before = {}, const std::function<void()>& after = {},
              std::vector<std::string_view> required = {})
{
    // Writes members only and leaves the surrounding braces to the caller, which lets a caller put
    // a description before them or a "oneOf" after them in the same object.
    out.string("type", "object");
    out.key("properties");
    out.open('{');
    if (before)
        before();
    std::vector<std::string_view> requiredHere;
    std::vector<const gaugectl::format::Field<Owner>*> renamed;
    // The loop advances by whole runs, through i = end, rather than by one. Fields whose groups
    // are a, a, none, b give the runs 0 to 2, 2 to 3 and 3 to 4.
    for (size_t i = 0; i < table.size();) {
        // Inside a group's own table the group name is ignored. The fields there still carry it,
        // so without this the call below would find the same run again and recurse without end.
        const std::string_view group = isGroup ? std::string_view() : table[i].group;
        size_t end = i + 1;
        // Joins neighbours only. The fields of a group must stand together in the table: split
        // into two runs, the group's key would be written twice in one object.
        while (!group.empty() && end < table.size() && table[end].group == group)
            ++end;
        const auto run = table.subspan(i, end - i);
        i = end;
        if (group.empty()) {
            for (const auto& f : run) {
                // A Derived field gets no property, and with "additionalProperties" false a look
                // that writes its key does not validate.
                if (f.form == FieldForm::Derived)
                    continue;
                property(out, f);
                // A renamed field stays out of "required" because its value may stand under the
                // former name; the "allOf" below handles it instead. A field with a usual value
                // may be absent and is not required either. What remains is required under its
                // key.
                if (!f.oldKey.empty())
                    renamed.push_back(&f);
                else if (!f.hasUsual)
                    requiredHere.push_back(f.key);
            }
            continue;
        }
        out.key(group);
        out.open('{');
        out.string("description", gaugectl::format::fieldGroupDescription(group));
        // The nested call writes the group's own "required" and, for renamed fields inside it, its
        // own "allOf", so these never mix with the outer object's.
        objectOf(out, run, true);
        out.close('}');
        // The group's object itself is required, whether or not its fields have usual values.
        requiredHere.push_back(group);
    }
    // Runs while "properties" is still open. Members beyond the table have to be added here or in
    // before, since "additionalProperties" accepts only keys listed in this same object.
    if (after)
        after();
    out.close('}');
    requiredHere.insert(requiredHere.end(), required.begin(), required.end());
    out.stringList("required", requiredHere);
    out.raw("additionalProperties", "false");
    // A renamed field is read under its name or its former one, not both; one that may be left out
    // for its usual value may have neither.
    if (!renamed.empty()) {
        // One entry for each renamed field, so that several renames in one object are checked
        // independently of each other.
        out.key("allOf");
        out.open('[');
        for (const auto* f : renamed) {
            out.item("");
            out.open('{');
            if (f->hasUsual) {
                // Fails only when both names are present; the new name alone, the former name
                // alone and neither all pass.
                out.key("not");
                out.open('{');
                out.stringList("required", { f->key, f->oldKey });
                out.close('}');
                out.close('}');
                continue;
            }
            // "oneOf" needs exactly one match: with neither name nothing matches, with both names
            // two entries match, and both cases are refused.
            out.key("oneOf");
            out.open('[');
            for (const std::string_view key : { f->key, f->oldKey }) {
                out.item("");
                out.open('{');
                out.stringList("required", { key });
                out.close('}');
            }
            out.close(']');
            out.close('}');
        }
        out.close(']');
    }
}

// The optional members of a kind's object that no stream holds: a look that uses them is drawn
// with them but cannot be written as a stream without losing them.
void extensionProperties(SchemaWriter& out, uint32_t kind)
{
    // Inside this function the lambda hides the template of the same name. The schema text must be
    // a complete JSON object; wrapping it in a one-entry "allOf" lets the description stand beside
    // it without merging the two texts.
    const auto property = [&](std::string_view key, std::string_view description, std::string_view schema) {
        out.key(key);
        out.open('{');
        out.string("description", std::string(description) + " Not held by a stream.");
        out.raw("allOf", "[" + std::string(schema) + "]");
        out.close('}');
    };
    // "maxLength" counts Unicode characters, not UTF-8 bytes.
    const std::string shortText = "{\"type\": \"string\", \"maxLength\": 32}";
    if (kind == gaugectl::format::kKindLayer) {
        // The "if" ties "points" to the mapping: required for "table", refused for the others.
        // That points rise and that a logarithmic range lies above 0 is said in the description
        // only; lookFromJson refuses a look that breaks it.
        property("scale",
                 "How the scale lays its values along the sweep; linear where absent. A logarithmic scale needs a "
                 "minimum and a maximum above 0; a table's points rise in value and fraction, fractions within 0 "
                 "to 1, piecewise linear between them. The major marks stand at equal angles and show the values "
                 "there.",
                 "{\"type\": \"object\", \"properties\": {\"mapping\": {\"enum\": [\"linear\", \"logarithmic\", "
                 "\"squareRoot\", \"table\"]}, \"points\": {\"type\": \"array\", \"minItems\": 2, \"maxItems\": 256, "
                 "\"items\": {\"type\": \"object\", \"properties\": {\"value\": {\"type\": \"number\"}, "
                 "\"fraction\": {\"type\": \"number\", \"minimum\": 0, \"maximum\": 1}}, \"required\": [\"value\", "
                 "\"fraction\"], \"additionalProperties\": false}}}, \"required\": [\"mapping\"], "
                 "\"additionalProperties\": false, \"if\": {\"properties\": {\"mapping\": {\"const\": \"table\"}}}, "
                 "\"then\": {\"required\": [\"points\"]}, \"else\": {\"not\": {\"required\": [\"points\"]}}}");
    } else if (kind == gaugectl::format::kKindLabels) {
        property("prefix", "Text before each label's number.", shortText);
        property("suffix", "Text after each label's number (\" rpm\").", shortText);
        // "const" compares numbers by value, so 0.0 is refused as well as 0.
        property("divide", "Each value is divided by this before it is written (1000: 8000 shows 8).",
                 "{\"type\": \"number\", \"not\": {\"const\": 0}}");
        property("locale", "The locale whose digits and separators write the numbers; \"C\" where absent.",
                 "{\"type\": \"string\"}");
        property("texts", "Texts shown in place of the number at given values.",
                 "{\"type\": \"array\", \"maxItems\": 256, \"items\": {\"type\": \"object\", \"properties\": "
                 "{\"value\": {\"type\": \"number\"}, \"text\": " + shortText + "}, \"required\": [\"value\", "
                 "\"text\"], \"additionalProperties\": false}}");
    } else if (kind == gaugectl::format::kKindRange) {
        // The pattern is not anchored: one character that is not blank, anywhere in the name, is
        // enough, and a name of blanks alone is refused. The four backslashes become two in the
        // JSON text and one in the regular expression.
        property("zone",
                 "Makes the band a zone of the scale: a needle within its values is said to be in the zone, "
                 "and entering a warning or critical zone is announced to assistive technology. Where zones "
                 "overlap, the most severe counts.",
                 "{\"type\": \"object\", \"properties\": {\"name\": {\"type\": \"string\", \"minLength\": 1, "
                 "\"maxLength\": 32, \"pattern\": \"\\\\S\"}, \"severity\": {\"enum\": [\"normal\", \"warning\", "
                 "\"critical\"]}}, \"required\": [\"name\", \"severity\"], \"additionalProperties\": false}");
    } else if (kind == gaugectl::format::kKindNeedle) {
        std::string easings;
        // Names a and b would give "a", "b" with their quotes. They are inserted without escaping,
        // so an easing name must hold no quote or backslash.
        for (const std::string& name : NeedleMotion::easingNames())
            easings += (easings.empty() ? "\"" : ", \"") + name + "\"";
        // The three conditions make the members depend on "kind": "timeMs" is refused for
        // "immediate" and required otherwise, "easing" is accepted only with "eased", and
        // "overshoot" only with "damped". So kind "damped" with timeMs 200 and overshoot 0.1
        // passes, and adding an easing to it fails.
        property("motion",
                 "How the needle reaches a new value: at once (as where absent), damped (critically damped with "
                 "time constant timeMs, or underdamped to overshoot a move from rest by the share given), or "
                 "eased along a curve taking timeMs.",
                 "{\"type\": \"object\", \"properties\": {\"kind\": {\"enum\": [\"immediate\", \"damped\", "
                 "\"eased\"]}, \"timeMs\": {\"type\": \"number\", \"exclusiveMinimum\": 0, \"maximum\": 60000}, "
                 "\"easing\": {\"enum\": [" + easings + "]}, \"overshoot\": {\"type\": \"number\", \"minimum\": 0, "
                 "\"maximum\": 0.5}}, \"required\": [\"kind\"], \"additionalProperties\": false, \"allOf\": ["
                 "{\"if\": {\"properties\": {\"kind\": {\"const\": \"immediate\"}}}, \"then\": {\"not\": "
                 "{\"required\": [\"timeMs\"]}}, \"else\": {\"required\": [\"timeMs\"]}}, "
                 "{\"if\": {\"properties\": {\"kind\": {\"const\": \"eased\"}}}, \"else\": {\"not\": "
                 "{\"required\": [\"easing\"]}}}, "
                 "{\"if\": {\"properties\": {\"kind\": {\"const\": \"damped\"}}}, \"else\": {\"not\": "
                 "{\"required\": [\"overshoot\"]}}}]}");
        // "needle" is checked as a string only; that it names another needle, which itself follows
        // none, cannot be seen from this object and is left to the description.
        property("follows",
                 "Makes the needle a marker of the highest (peak) or lowest (low) value another needle of the look "
                 "reached: it holds there holdMs, then falls back toward that needle by fallPerSecond scale units "
                 "a second (never, where 0 or absent). The needle followed follows none.",
                 "{\"type\": \"object\", \"properties\": {\"needle\": {\"type\": \"string\"}, \"hold\": "
                 "{\"enum\": [\"peak\", \"low\"]}, \"holdMs\": {\"type\": \"number\", \"minimum\": 0, "
                 "\"maximum\": 3600000}, \"fallPerSecond\": {\"type\": \"number\", \"minimum\": 0}}, "
                 "\"required\": [\"needle\", \"hold\"], \"additionalProperties\": false}");
    }
}

// The look's digital readout, which no stream holds.
void readoutProperty(SchemaWriter& out)
{
    const std::string shortText = "{\"type\": \"string\", \"maxLength\": 32}";
    // Lengths exclude 0, while a place may be 0 or negative, since x and y are offsets from the
    // pivot.
    const std::string length = "{\"type\": \"number\", \"exclusiveMinimum\": 0, \"maximum\": 100}";
    const std::string place = "{\"type\": \"number\", \"minimum\": -100, \"maximum\": 100}";
    const std::string colour = "{\"$ref\": \"#/$defs/colour\"}";
    out.key("readout");
    out.open('{');
    out.string("description",
               "A digital readout of the value where one needle stands, drawn on the face beneath the needles: a "
               "box centred x U right of and y U below the pivot, width by height U, its fill (background, "
               "transparent where absent) and an optional frame, and the value written as labels are (prefix, "
               "suffix, divide, locale, texts) with its own decimals, in a font of fontSize U. Colours may follow "
               "the palette. Not held by a stream.");
    // Only "needle" is required, so an object with that one member is a valid readout. The colours
    // refer to the shared definition and so accept palette terms too.
    out.raw("allOf",
            "[{\"type\": \"object\", \"properties\": {\"needle\": {\"type\": \"string\"}, \"x\": " + place
                + ", \"y\": " + place + ", \"width\": " + length + ", \"height\": " + length
                + ", \"decimals\": {\"type\": \"integer\", \"minimum\": 0, \"maximum\": 6}, \"prefix\": " + shortText
                + ", \"suffix\": " + shortText + ", \"divide\": {\"type\": \"number\", \"not\": {\"const\": 0}}, "
                  "\"locale\": {\"type\": \"string\"}, \"texts\": {\"type\": \"array\", \"maxItems\": 256, "
                  "\"items\": {\"type\": \"object\", \"properties\": {\"value\": {\"type\": \"number\"}, \"text\": "
                + shortText + "}, \"required\": [\"value\", \"text\"], \"additionalProperties\": false}}, "
                  "\"font\": {\"type\": \"string\", \"minLength\": 1, \"maxLength\": 64}, \"fontSize\": " + length
                + ", \"bold\": {\"type\": \"boolean\"}, \"colour\": " + colour + ", \"background\": " + colour
                + ", \"frame\": {\"type\": \"object\", \"properties\": {\"colour\": " + colour + ", \"width\": " + length
                + ", \"radius\": {\"type\": \"number\", \"minimum\": 0, \"maximum\": 100}}, "
                  "\"additionalProperties\": false}}, \"required\": [\"needle\"], \"additionalProperties\": false}]");
    out.close('}');
}

// Must define each name that typeDef and bytesDef can return: the fixed ones by hand, the choices
// and the byte sizes from the format's tables.
void typeDefs(SchemaWriter& out)
{
    // A definition whose alternatives are given as JSON text.
    const auto def = [&](std::string_view name, std::string_view description, std::string_view oneOf) {
        // Exactly one alternative may match, so the alternatives must not overlap; the callers
        // pair values of different JSON types.
        out.key(name);
        out.open('{');
        out.string("description", description);
        out.raw("oneOf", oneOf);
        out.close('}');
    };
    out.key("word");
    out.open('{');
    out.string("description", "A 32-bit unsigned field as a whole number.");
    out.string("type", "integer");
    out.raw("minimum", "0");
    out.raw("maximum", "4294967295");
    out.close('}');
    // An empty range leaves out both bounds; otherwise the same text serves both, with a minus
    // sign for the minimum, so it must be given unsigned. The digits are two a byte: 8 for a
    // float, 16 for a double. The pattern checks their count, not the value, so "0x3f800000", the
    // bits of 1.0, passes too.
    const auto numberOrBits = [&](std::string_view name, std::string_view description, std::string_view range,
                                  int digits) {
        out.key(name);
        out.open('{');
        out.string("description", description);
        out.key("oneOf");
        out.open('[');
        out.item("");
        out.open('{');
        out.string("type", "number");
        if (!range.empty()) {
            out.raw("minimum", "-" + std::string(range));
            out.raw("maximum", range);
        }
        out.close('}');
        out.item("");
        out.open('{');
        out.string("type", "string");
        out.string("pattern", "^0x[0-9A-Fa-f]{" + std::to_string(digits) + "}$");
        out.close('}');
        out.close(']');
        out.close('}');
    };
    // The bound is the largest finite 32-bit float, written as a double; 1e+39 lies beyond it and
    // fails.
    numberOrBits("float",
                 "A 32-bit float: a number (rounded to the nearest float), or its bits as \"0x\" and 8 hexadecimal "
                 "digits where no JSON number reads back as them (NaN, infinities, negative zero).",
                 "3.4028234663852886e+38", 8);
    numberOrBits("double",
                 "A 64-bit double: a number, or its bits as \"0x\" and 16 hexadecimal digits where no JSON number "
                 "reads back as them (NaN, infinities, negative zero).",
                 {}, 16);
    out.key("colour");
    out.open('{');
    out.string("description",
               "A colour as \"#AARRGGBB\" (alpha 00 is fully transparent), or \"#RRGGBB\" for an opaque one; or, "
               "in an element's payload or the readout, a colour that follows the desktop's palette, resolved when drawn: "
               "\"palette:role\" with an optional share \"/percent%\" (0 to 100), or two such terms joined by "
               "\"+\". Each term gives its share of the colour, one term without a share takes the rest, and what "
               "no term takes is transparent: \"palette:base/80%\" is base at 80 % opacity, "
               "\"palette:window+palette:windowText/30%\" is 70 % window and 30 % windowText. A stream keeps the "
               "colour under a light palette.");
    out.string("type", "string");
    std::string roles;
    // Joins the role names into a regular expression alternation, as in "base|window". They are
    // inserted unescaped, so a role name must hold no character with a meaning in a pattern.
    for (const std::string_view role : PaletteColour::roleNames())
        roles += (roles.empty() ? "" : "|") + std::string(role);
    // Checks the shape of a share, such as "/30%" or "/12.5%"; the limit of 0 to 100 is given in
    // the description, not by the pattern.
    const std::string term = "palette:(" + roles + ")(/[0-9]+(\\.[0-9]+)?%)?";
    // The optional pair of digits is the alpha, so "#80FF0000" and "#FF0000" both match, and at
    // most two palette terms may be joined. Unlike the texts passed to raw, this one is escaped by
    // jsonString, so its backslashes are doubled only once, for C++.
    out.string("pattern", "^(#([0-9A-Fa-f]{2})?[0-9A-Fa-f]{6}|" + term + "(\\+" + term + ")?)$");
    out.close('}');
    def("flag", "A 32-bit field read as a switch: true (1) or false (0); any other stored value as its number.",
        "[{\"type\": \"boolean\"}, {\"$ref\": \"#/$defs/word\"}]");
    // Both texts are raw JSON: the four backslashes before u0000 reach the regular expression as
    // one, which then names the NUL character. The hex pattern takes whole bytes, so an odd number
    // of digits fails, while an empty string passes.
    def("text",
        "A name stored in UTF-8: a string, or {\"hex\": ...} with its bytes where they are not UTF-8. Never holds a "
        "NUL.",
        "[{\"type\": \"string\", \"pattern\": \"^[^\\\\u0000]*$\"}, {\"type\": \"object\", \"properties\": "
        "{\"hex\": {\"type\": \"string\", \"pattern\": \"^([0-9A-Fa-f]{2})*$\"}}, \"required\": [\"hex\"], "
        "\"additionalProperties\": false}]");
    // A set that a Choice field uses but this list lacks would leave that field's "$ref" without a
    // definition. Names are strings and codes are numbers, so "oneOf" never matches both.
    for (const gaugectl::format::FieldChoices* choices : gaugectl::format::fieldChoiceSets()) {
        std::string names;
        for (const gaugectl::format::FieldChoice& c : choices->items)
            names += (names.empty() ? "" : ", ") + jsonString(c.name);
        def(choices->name, std::string(choices->description) + " A code without a name is written as its number.",
            "[{\"enum\": [" + names + "]}, {\"$ref\": \"#/$defs/word\"}]");
    }
    // The raw byte fields, by size.
    std::set<uint32_t> sizes;
    // The set keeps one definition for each size however many fields share it, and its ascending
    // order keeps the output stable. Only payload tables are searched, so a Hex field added to the
    // state or element table would also need its size collected here.
    for (const gaugectl::format::ElementKind& kind : gaugectl::format::elementKinds())
        for (const auto& f : gaugectl::format::payloadFields(kind.kind))
            if (f.form == FieldForm::Hex)
                sizes.insert(f.size);
    for (const uint32_t size : sizes) {
        out.key(bytesDef(size));
        out.open('{');
        out.string("description", "Stored bytes as hexadecimal digits, two a byte, in stream order.");
        out.string("type", "string");
        // The size is widened before it is doubled, and the count is exact: size 8 demands 16
        // digits.
        out.string("pattern", "^[0-9A-Fa-f]{" + std::to_string(size_t { size } * 2) + "}$");
        out.close('}');
    }
}

} // namespace

QByteArray lookJsonSchema()
{
    SchemaWriter out;
    out.open('{');
    out.string("$schema", "https://json-schema.org/draft/2020-12/schema");
    out.string("title", kTitle);
    out.string("description", kDescription);
    objectOf(
        out, gaugectl::format::stateFields(), false,
        [&] {
            // Without this property a look that names its schema for an editor would be refused by
            // "additionalProperties".
            out.key("$schema");
            out.open('{');
            out.string("type", "string");
            out.string("description", "An editor's pointer to this schema; ignored.");
            out.close('}');
        },
        [&] {
            out.key("elements");
            out.open('{');
            out.string("description", "The elements in stream order: the root, the control layer, then the drawn "
                                      "elements front to back.");
            out.string("type", "array");
            out.key("items");
            out.open('{');
            out.ref("element");
            out.close('}');
            out.close('}');
            // Written as a property but not listed as required, so a look may do without a
            // readout.
            readoutProperty(out);
        },
        { "elements" });
    out.key("$defs");
    out.open('{');
    typeDefs(out);
    // The kinds share "$defs" with the type definitions and with "element", so a kind's key must
    // differ from those names, or one key would appear twice.
    for (const gaugectl::format::ElementKind& kind : gaugectl::format::elementKinds()) {
        out.key(kind.key);
        out.open('{');
        out.string("description", kind.description);
        objectOf(out, gaugectl::format::payloadFields(kind.kind), false, {},
                 [&] { extensionProperties(out, kind.kind); });
        out.close('}');
    }
    out.key("element");
    out.open('{');
    out.string("description", "One element: its names and one payload, keyed by its kind.");
    // Each kind is offered as an optional property, because "additionalProperties" would otherwise
    // refuse the payload; that alone would still allow none or several.
    objectOf(out, gaugectl::format::elementFields(), false, {}, [&] {
        for (const gaugectl::format::ElementKind& kind : gaugectl::format::elementKinds()) {
            out.key(kind.key);
            out.open('{');
            out.ref(kind.key);
            out.close('}');
        }
    });
    // Demands exactly one payload: an element with both a needle and a layer matches two entries
    // and fails, and one with neither matches none.
    out.key("oneOf");
    out.open('[');
    for (const gaugectl::format::ElementKind& kind : gaugectl::format::elementKinds()) {
        out.item("");
        out.open('{');
        out.stringList("required", { kind.key });
        out.close('}');
    }
    out.close(']');
    out.close('}');
    out.close('}');
    out.close('}');
    return out.finish();
}

} // namespace gaugectl
