#pragma once

// Reading and writing JSON for the look's form, apart from what the fields of a look are: the text
// of numbers, colours and names that reads back bit for bit, an indented writer that keeps keys in
// order, and a reader that tracks the path of each value, takes fields by key and refuses the
// keys nobody took. Internal to the library.

#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gaugectl::json {

using gaugectl::format::Argb;
using gaugectl::format::FieldChoice;
using gaugectl::format::FieldChoices;

// ---- Text of values ----------------------------------------------------------------------------

constexpr std::string_view kHexDigits = "0123456789abcdef";

inline std::string hexText(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 15];
    }
    return text;
}

inline std::optional<uint8_t> hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// Hex digits, two per byte, into bytes; false on any other character or an odd count.
inline bool parseHex(std::string_view text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const auto high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (!high || !low)
            return false;
        bytes.push_back(static_cast<uint8_t>(*high << 4 | *low));
    }
    return true;
}

// A float or double's bits as "0x" and hexadecimal digits, most significant first.
template <typename Bits>
inline std::string bitsText(Bits bits)
{
    std::string text = "0x";
    for (int shift = int(sizeof(Bits) * 8) - 4; shift >= 0; shift -= 4)
        text += kHexDigits[(bits >> shift) & 15];
    return text;
}

template <typename Bits>
inline std::optional<Bits> parseBits(std::string_view text)
{
    if (text.size() != 2 + sizeof(Bits) * 2 || text.substr(0, 2) != "0x")
        return std::nullopt;
    Bits bits = 0;
    for (const char c : text.substr(2)) {
        const auto digit = hexDigit(c);
        if (!digit)
            return std::nullopt;
        bits = static_cast<Bits>(bits << 4 | *digit);
    }
    return bits;
}

inline std::string jsonString(std::string_view utf8)
{
    std::string text = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20) {
            text += "\\u00";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 15];
        } else {
            text += c;
        }
    }
    return text + '"';
}

inline std::string colourText(Argb argb)
{
    const std::array<uint8_t, 4> bytes { static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                         static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb) };
    std::string text = "#" + hexText(bytes);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
    return text;
}

// "#AARRGGBB", or "#RRGGBB" for an opaque colour.
inline std::optional<Argb> parseColour(std::string_view text)
{
    std::vector<uint8_t> bytes;
    if (text.empty() || text[0] != '#' || (text.size() != 9 && text.size() != 7) || !parseHex(text.substr(1), bytes))
        return std::nullopt;
    Argb argb = text.size() == 7 ? 0xFFu : 0u;
    for (const uint8_t b : bytes)
        argb = argb << 8 | b;
    return argb;
}

// The one JSON value of text as Qt's parser reads it: the reader of the form is the judge of
// whether a number or a string written for it reads back as it was.
inline std::optional<QJsonValue> readBack(const std::string& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString("[" + text + "]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// A JSON number into a float, rounding to the nearest; false when it is beyond the float's range.
inline bool toFloat(double value, float& out)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(value);
    return true;
}

template <typename T>
inline std::string shortestText(T value)
{
    std::array<char, 64> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

inline std::string numberText(double value)
{
    if (std::isfinite(value)) {
        std::string text = shortestText(value);
        const auto back = readBack(text);
        if (back && back->isDouble() && std::bit_cast<uint64_t>(back->toDouble()) == std::bit_cast<uint64_t>(value))
            return text;
    }
    return jsonString(bitsText(std::bit_cast<uint64_t>(value)));
}

// A float's own shortest form reads best ("0.1"); where reading it as a double and rounding to a
// float would land elsewhere, the double's form of the same value serves.
inline std::string numberText(float value)
{
    if (std::isfinite(value)) {
        for (std::string text : { shortestText(value), shortestText(double(value)) }) {
            const auto back = readBack(text);
            float f = 0;
            if (back && back->isDouble() && toFloat(back->toDouble(), f)
                && std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(value))
                return text;
        }
    }
    return jsonString(bitsText(std::bit_cast<uint32_t>(value)));
}

// A name is written as a JSON string where it reads back as the same bytes, else as its bytes.
inline bool isWritableText(const std::string& bytes)
{
    const auto back = readBack(jsonString(bytes));
    return back && back->isString() && back->toString().toStdString() == bytes;
}

inline std::string choiceNames(const FieldChoices& choices)
{
    std::string names;
    for (const FieldChoice& choice : choices.items)
        names += (names.empty() ? "" : ", ") + std::string(choice.name);
    return names;
}

// ---- Writing -----------------------------------------------------------------------------------

// Indented JSON text, keys in the order they come.
class JsonText {
public:
    void open(char bracket)
    {
        m_text += bracket;
        m_hasItems.push_back(false);
    }
    void close(char bracket)
    {
        const bool hadItems = m_hasItems.back();
        m_hasItems.pop_back();
        if (hadItems)
            newLine();
        m_text += bracket;
    }
    // Starts the next item of the open array or object.
    void item()
    {
        if (m_hasItems.back())
            m_text += ',';
        m_hasItems.back() = true;
        newLine();
    }
    void key(std::string_view key)
    {
        item();
        m_text += jsonString(key) + ": ";
    }
    void raw(std::string_view text) { m_text += text; }
    QByteArray finish() const { return QByteArray::fromStdString(m_text + "\n"); }

private:
    void newLine()
    {
        m_text += '\n';
        m_text.append(m_hasItems.size() * 2, ' ');
    }

    std::string m_text;
    std::vector<bool> m_hasItems;
};

// One object being written. The field lists below take either this or a JsonIn, so that the two
// directions read the same list.
class JsonOut {
public:
    explicit JsonOut(JsonText& text) : m_text(text) {}

    void u32(std::string_view key, uint32_t value) { put(key, std::to_string(value)); }
    void u32Or(std::string_view key, uint32_t value, uint32_t usual)
    {
        if (value != usual)
            u32(key, value);
    }
    void f32(std::string_view key, float value) { put(key, numberText(value)); }
    void f64(std::string_view key, double value) { put(key, numberText(value)); }
    void colour(std::string_view key, Argb value) { put(key, jsonString(colourText(value))); }
    void flag(std::string_view key, uint32_t value)
    {
        put(key, value == 0 ? "false" : value == 1 ? "true" : std::to_string(value));
    }
    void choice(std::string_view key, const FieldChoices& choices, uint32_t value)
    {
        const std::string_view name = gaugectl::format::choiceName(choices, value);
        put(key, name.empty() ? std::to_string(value) : jsonString(name));
    }
    void text(std::string_view key, const std::string& value)
    {
        if (isWritableText(value)) {
            put(key, jsonString(value));
            return;
        }
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(value.data()), value.size());
        group(key, [&](JsonOut& g) { g.put("hex", jsonString(hexText(bytes))); });
    }
    void bytesOr(std::string_view key, std::span<const uint8_t> value)
    {
        if (std::any_of(value.begin(), value.end(), [](uint8_t b) { return b != 0; }))
            put(key, jsonString(hexText(value)));
    }
    template <typename Fields>
    void group(std::string_view key, Fields&& fields)
    {
        m_text.key(key);
        m_text.open('{');
        JsonOut inner(m_text);
        fields(inner);
        m_text.close('}');
    }

private:
    void put(std::string_view key, std::string_view text)
    {
        m_text.key(key);
        m_text.raw(text);
    }

    JsonText& m_text;
};

// ---- Reading -----------------------------------------------------------------------------------

// A colour field given as a palette colour, not yet placed with its element.
struct PendingPaletteColour {
    size_t field = 0;        // its index in its table of fields
    std::string path;        // where the JSON gave it
    PaletteColour colour;
};

// The first error of a read; whatever is read after it is thrown away.
struct ReadContext {
    std::optional<LookJsonError> error;
    std::vector<PendingPaletteColour> paletteColours;   // read since the element's last were taken

    void fail(LookJsonRule rule, std::string path, std::string detail)
    {
        if (!error)
            error = LookJsonError { rule, std::move(path), std::move(detail) };
    }
};

inline std::string numberShown(const QJsonValue& value)
{
    return shortestText(value.toDouble());
}

inline const char* typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "a boolean";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a string";
    case QJsonValue::Array: return "an array";
    case QJsonValue::Object: return "an object";
    default: return "nothing";
    }
}

inline void wrongType(ReadContext& cx, const std::string& path, const QJsonValue& value, const std::string& expected)
{
    cx.fail(LookJsonRule::WrongType, path, "expected " + expected + ", found " + typeName(value));
}

inline void readU32(ReadContext& cx, const QJsonValue& value, const std::string& path, uint32_t& out)
{
    if (!value.isDouble())
        return wrongType(cx, path, value, "a whole number");
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0 || number > double(std::numeric_limits<uint32_t>::max()))
        return cx.fail(LookJsonRule::OutOfRange, path, numberShown(value) + " is not within 0 to 4294967295");
    if (number != std::floor(number))
        return cx.fail(LookJsonRule::WrongType, path, "expected a whole number, found " + numberShown(value));
    out = static_cast<uint32_t>(number);
}

// A number's stored bits, "0x" and hexadecimal digits; any other string is no number at all.
template <typename Bits>
inline std::optional<Bits> readBits(ReadContext& cx, const QJsonValue& value, const std::string& path)
{
    const std::string text = value.toString().toStdString();
    const auto bits = parseBits<Bits>(text);
    if (!bits && text.starts_with("0x"))
        cx.fail(LookJsonRule::InvalidValue, path,
                "\"" + text + "\" is not 0x and " + std::to_string(sizeof(Bits) * 2) + " hexadecimal digits");
    else if (!bits)
        wrongType(cx, path, value, "a number");
    return bits;
}

inline void readF64(ReadContext& cx, const QJsonValue& value, const std::string& path, double& out)
{
    if (value.isString()) {
        if (const auto bits = readBits<uint64_t>(cx, value, path))
            out = std::bit_cast<double>(*bits);
    } else if (!value.isDouble()) {
        wrongType(cx, path, value, "a number");
    } else if (!std::isfinite(value.toDouble())) {
        cx.fail(LookJsonRule::OutOfRange, path, "the number does not fit a double");
    } else {
        out = value.toDouble();
    }
}

inline void readF32(ReadContext& cx, const QJsonValue& value, const std::string& path, float& out)
{
    if (value.isString()) {
        if (const auto bits = readBits<uint32_t>(cx, value, path))
            out = std::bit_cast<float>(*bits);
    } else if (!value.isDouble()) {
        wrongType(cx, path, value, "a number");
    } else if (!toFloat(value.toDouble(), out)) {
        cx.fail(LookJsonRule::OutOfRange, path, numberShown(value) + " does not fit a float");
    }
}

// One object being read: takes its fields by key, then refuses the keys nobody took.
class JsonIn {
public:
    JsonIn(ReadContext& cx, QJsonObject object, std::string path)
        : m_cx(cx), m_object(std::move(object)), m_path(std::move(path))
    {
    }

    void u32(std::string_view key, uint32_t& out)
    {
        if (const auto value = take(key))
            readU32(m_cx, *value, pathOf(key), out);
    }
    void u32Or(std::string_view key, uint32_t& out, uint32_t usual)
    {
        out = usual;
        if (const auto value = takeOptional(key))
            readU32(m_cx, *value, pathOf(key), out);
    }
    void f32(std::string_view key, float& out)
    {
        if (const auto value = take(key))
            readF32(m_cx, *value, pathOf(key), out);
    }
    void f64(std::string_view key, double& out)
    {
        if (const auto value = take(key))
            readF64(m_cx, *value, pathOf(key), out);
    }
    void colour(std::string_view key, Argb& out)
    {
        const auto value = take(key);
        if (!value)
            return;
        if (!value->isString())
            return wrongType(m_cx, pathOf(key), *value, "a colour \"#AARRGGBB\"");
        const std::string text = value->toString().toStdString();
        if (const auto argb = parseColour(text))
            out = *argb;
        else
            m_cx.fail(LookJsonRule::InvalidValue, pathOf(key), "\"" + text + "\" is not a colour \"#AARRGGBB\" or \"#RRGGBB\"");
    }
    // A colour given as a palette colour: true where the value under key is written as one (then
    // out holds its colour under the light palette, and the context keeps it as the field-th of
    // its table); false where it is some other value, for colour() to read.
    bool paletteColour(std::string_view key, size_t field, Argb& out)
    {
        const QJsonValue value = m_object.value(QString::fromUtf8(key.data(), qsizetype(key.size())));
        if (!value.isString() || !PaletteColour::isPaletteText(value.toString().toStdString()))
            return false;
        take(key);
        const auto colour = paletteText(key, value.toString().toStdString());
        if (!colour)
            return true;
        out = colour->argb(PaletteColour::lightPalette());
        m_cx.paletteColours.push_back({ field, pathOf(key), *colour });
        return true;
    }
    // The palette colour that text, given under key, is written as; none after the failure that
    // names the rule it breaks.
    std::optional<PaletteColour> paletteText(std::string_view key, const std::string& text)
    {
        std::string problem;
        auto colour = PaletteColour::parse(text, &problem);
        if (!colour)
            m_cx.fail(LookJsonRule::InvalidValue, pathOf(key), "\"" + text + "\": " + problem);
        return colour;
    }
    void flag(std::string_view key, uint32_t& out)
    {
        const auto value = take(key);
        if (!value)
            return;
        if (value->isBool())
            out = value->toBool() ? 1 : 0;
        else if (value->isDouble())
            readU32(m_cx, *value, pathOf(key), out);
        else
            wrongType(m_cx, pathOf(key), *value, "true, false or a whole number");
    }
    void choice(std::string_view key, const FieldChoices& choices, uint32_t& out)
    {
        const auto value = take(key);
        if (!value)
            return;
        if (value->isDouble())
            return readU32(m_cx, *value, pathOf(key), out);
        if (!value->isString())
            return wrongType(m_cx, pathOf(key), *value, "one of " + choiceNames(choices) + " or a whole number");
        const std::string name = value->toString().toStdString();
        const auto it = std::find_if(choices.items.begin(), choices.items.end(),
                                     [&](const FieldChoice& c) { return c.name == name; });
        if (it == choices.items.end())
            return m_cx.fail(LookJsonRule::InvalidValue, pathOf(key),
                             "\"" + name + "\" is not one of " + choiceNames(choices) + " (or a whole number)");
        out = it->code;
    }
    // A name: a string, or {"hex": "..."} for bytes that are not UTF-8. Neither may hold a NUL,
    // which would end the name in the stream.
    void text(std::string_view key, std::string& out)
    {
        const auto value = take(key);
        if (!value)
            return;
        std::string path = pathOf(key);
        if (value->isString()) {
            out = value->toString().toStdString();
        } else if (value->isObject()) {
            JsonIn inner(m_cx, value->toObject(), path);
            std::string hex;
            if (const auto digits = inner.take("hex")) {
                path += ".hex";
                std::vector<uint8_t> bytes;
                if (!digits->isString())
                    return wrongType(m_cx, path, *digits, "a string of hexadecimal digits");
                if (!parseHex(digits->toString().toStdString(), bytes))
                    return m_cx.fail(LookJsonRule::InvalidValue, path, "not an even number of hexadecimal digits");
                out.assign(bytes.begin(), bytes.end());
            }
            inner.finish();
        } else {
            return wrongType(m_cx, path, *value, "a string");
        }
        if (out.find('\0') != std::string::npos)
            m_cx.fail(LookJsonRule::InvalidValue, path, "a name cannot hold a NUL character");
    }
    void bytesOr(std::string_view key, std::span<uint8_t> out)
    {
        std::fill(out.begin(), out.end(), uint8_t { 0 });
        const auto value = takeOptional(key);
        if (!value)
            return;
        if (!value->isString())
            return wrongType(m_cx, pathOf(key), *value, "a string of hexadecimal digits");
        std::vector<uint8_t> bytes;
        if (!parseHex(value->toString().toStdString(), bytes) || bytes.size() != out.size())
            return m_cx.fail(LookJsonRule::InvalidValue, pathOf(key),
                             "expected " + std::to_string(out.size() * 2) + " hexadecimal digits");
        std::copy(bytes.begin(), bytes.end(), out.begin());
    }
    template <typename Fields>
    void group(std::string_view key, Fields&& fields)
    {
        const auto value = take(key);
        if (!value)
            return;
        if (!value->isObject())
            return wrongType(m_cx, pathOf(key), *value, "an object");
        JsonIn inner(m_cx, value->toObject(), pathOf(key));
        fields(inner);
        inner.finish();
    }

    // Reads the value under oldKey as key's where only oldKey is given: a field renamed keeps
    // reading looks written before. Both given is refused.
    void acceptOldKey(std::string_view key, std::string_view oldKey)
    {
        if (!has(oldKey))
            return;
        m_taken.emplace(oldKey);
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        const QString old = QString::fromUtf8(oldKey.data(), qsizetype(oldKey.size()));
        if (m_object.contains(name))
            return m_cx.fail(LookJsonRule::InvalidValue, pathOf(oldKey),
                             "the field is given under its name " + std::string(key) + " already");
        m_object.insert(name, m_object.value(old));
    }
    bool has(std::string_view key) const { return m_object.contains(QLatin1StringView(key.data(), qsizetype(key.size()))); }
    std::optional<QJsonValue> take(std::string_view key)
    {
        auto value = takeOptional(key);
        if (!value && !m_missing)
            m_missing = LookJsonError { LookJsonRule::MissingField, pathOf(key), "the field is required" };
        return value;
    }
    std::optional<QJsonValue> takeOptional(std::string_view key)
    {
        m_taken.emplace(key);
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (!m_object.contains(name))
            return std::nullopt;
        return m_object.value(name);
    }
    // A field that one of several keys could have given.
    void missing(std::string detail)
    {
        if (!m_missing)
            m_missing = LookJsonError { LookJsonRule::MissingField, m_path, std::move(detail) };
    }

    // A misspelt key is the likelier cause of a field that is missing, so it is named first.
    void finish()
    {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            const std::string key = it.key().toStdString();
            if (!m_taken.contains(key))
                return m_cx.fail(LookJsonRule::UnknownField, pathOf(key), "no such field here");
        }
        if (m_missing)
            m_cx.fail(m_missing->rule, m_missing->path, m_missing->detail);
    }

    std::string pathOf(std::string_view key) const
    {
        return m_path.empty() ? std::string(key) : m_path + "." + std::string(key);
    }
    const std::string& path() const { return m_path; }
    ReadContext& context() { return m_cx; }

private:
    ReadContext& m_cx;
    QJsonObject m_object;
    std::string m_path;
    std::set<std::string, std::less<>> m_taken;
    std::optional<LookJsonError> m_missing;
};

} // namespace gaugectl::json
