#include "gaugectl/core/LookJson.h"

#include "gaugectl/format/BoundedFile.h"
#include "gaugectl/format/GaugeStream.h"

#include <QFile>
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
#include <map>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace gaugectl {

namespace {

using gaugefmt::Argb;

// ---- Names -------------------------------------------------------------------------------------

// A coded choice and its name in the JSON form; codes without a name are written as numbers.
struct Choice {
    uint32_t code;
    std::string_view name;
};
using Choices = std::span<const Choice>;

constexpr std::array<Choice, 2> kOutlineStyles { { { 4, "over" }, { 5, "keyline" } } };
constexpr std::array<Choice, 5> kFillTypes {
    { { 0, "flat" }, { 1, "litAcross" }, { 3, "alongRun" }, { 7, "alongLength" }, { 8, "metallic" } }
};
constexpr std::array<Choice, 3> kPointerShapes { { { 0, "disc" }, { 1, "bar" }, { 2, "tapered" } } };
constexpr std::array<Choice, 3> kMarkPlacements { { { 0, "inward" }, { 1, "outward" }, { 2, "centred" } } };
constexpr std::array<Choice, 1> kLabelOrientations { { { 2, "upright" } } };
constexpr std::array<Choice, 12> kFaceStyles { {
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

// The key under which an element holds its payload names its kind.
struct KindKey {
    uint32_t kind;
    std::string_view key;
};
constexpr std::array<KindKey, 10> kKindKeys { {
    { gaugefmt::kKindRoot, "root" },
    { gaugefmt::kKindLayer, "layer" },
    { gaugefmt::kKindNeedle, "needle" },
    { gaugefmt::kKindCap, "cap" },
    { gaugefmt::kKindRange, "range" },
    { gaugefmt::kKindLabels, "labels" },
    { gaugefmt::kKindMarks, "marks" },
    { gaugefmt::kKindScaleBackground, "scaleBackground" },
    { gaugefmt::kKindBackground, "background" },
    { gaugefmt::kKindBackgroundAlt, "fanBackground" },
} };

std::string_view kindKey(uint32_t kind)
{
    const auto it = std::find_if(kKindKeys.begin(), kKindKeys.end(), [&](const KindKey& k) { return k.kind == kind; });
    return it == kKindKeys.end() ? std::string_view() : it->key;
}

// The values that every known stream holds in the fields written only where they differ.
constexpr uint32_t kUsualLeadWord = 5;
constexpr uint32_t kUsualRunOne = 1;
constexpr uint32_t kUsualRunZero = 0;
constexpr uint32_t kUsualRunHundred = 100;
constexpr uint32_t kUsualFanFaceWord = 100;

constexpr qsizetype kMaxLookFileSize = qsizetype(gaugefmt::kMaxFileSize);

// ---- Text of values ----------------------------------------------------------------------------

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string hexText(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 15];
    }
    return text;
}

std::optional<uint8_t> hexDigit(char c)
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
bool parseHex(std::string_view text, std::vector<uint8_t>& bytes)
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
std::string bitsText(Bits bits)
{
    std::string text = "0x";
    for (int shift = int(sizeof(Bits) * 8) - 4; shift >= 0; shift -= 4)
        text += kHexDigits[(bits >> shift) & 15];
    return text;
}

template <typename Bits>
std::optional<Bits> parseBits(std::string_view text)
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

std::string jsonString(std::string_view utf8)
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

std::string colourText(Argb argb)
{
    const std::array<uint8_t, 4> bytes { static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                         static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb) };
    std::string text = "#" + hexText(bytes);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
    return text;
}

// "#AARRGGBB", or "#RRGGBB" for an opaque colour.
std::optional<Argb> parseColour(std::string_view text)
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
std::optional<QJsonValue> readBack(const std::string& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString("[" + text + "]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// A JSON number into a float, rounding to the nearest; false when it is beyond the float's range.
bool toFloat(double value, float& out)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(value);
    return true;
}

template <typename T>
std::string shortestText(T value)
{
    std::array<char, 64> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string numberText(double value)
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
std::string numberText(float value)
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
bool isWritableText(const std::string& bytes)
{
    const auto back = readBack(jsonString(bytes));
    return back && back->isString() && back->toString().toStdString() == bytes;
}

std::string choiceNames(Choices choices)
{
    std::string names;
    for (const Choice& choice : choices)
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
    // A double stored as eight bytes, least significant first.
    void f64Bytes(std::string_view key, const std::array<uint8_t, 8>& bytes)
    {
        uint64_t bits = 0;
        for (size_t i = bytes.size(); i-- > 0;)
            bits = bits << 8 | bytes[i];
        f64(key, std::bit_cast<double>(bits));
    }
    void colour(std::string_view key, Argb value) { put(key, jsonString(colourText(value))); }
    void flag(std::string_view key, uint32_t value)
    {
        put(key, value == 0 ? "false" : value == 1 ? "true" : std::to_string(value));
    }
    void choice(std::string_view key, Choices choices, uint32_t value)
    {
        const auto it = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.code == value; });
        put(key, it == choices.end() ? std::to_string(value) : jsonString(it->name));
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
    template <size_t N>
    void bytesOr(std::string_view key, const std::array<uint8_t, N>& value)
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

// The first error of a read; whatever is read after it is thrown away.
struct ReadContext {
    std::optional<LookJsonError> error;

    void fail(LookJsonRule rule, std::string path, std::string detail)
    {
        if (!error)
            error = LookJsonError { rule, std::move(path), std::move(detail) };
    }
};

std::string numberShown(const QJsonValue& value)
{
    return shortestText(value.toDouble());
}

const char* typeName(const QJsonValue& value)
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

void wrongType(ReadContext& cx, const std::string& path, const QJsonValue& value, const std::string& expected)
{
    cx.fail(LookJsonRule::WrongType, path, "expected " + expected + ", found " + typeName(value));
}

void readU32(ReadContext& cx, const QJsonValue& value, const std::string& path, uint32_t& out)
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
std::optional<Bits> readBits(ReadContext& cx, const QJsonValue& value, const std::string& path)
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

void readF64(ReadContext& cx, const QJsonValue& value, const std::string& path, double& out)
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

void readF32(ReadContext& cx, const QJsonValue& value, const std::string& path, float& out)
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
    void f64Bytes(std::string_view key, std::array<uint8_t, 8>& bytes)
    {
        double value = 0;
        f64(key, value);
        const auto bits = std::bit_cast<uint64_t>(value);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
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
    void choice(std::string_view key, Choices choices, uint32_t& out)
    {
        const auto value = take(key);
        if (!value)
            return;
        if (value->isDouble())
            return readU32(m_cx, *value, pathOf(key), out);
        if (!value->isString())
            return wrongType(m_cx, pathOf(key), *value, "one of " + choiceNames(choices) + " or a whole number");
        const std::string name = value->toString().toStdString();
        const auto it = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.name == name; });
        if (it == choices.end())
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
    template <size_t N>
    void bytesOr(std::string_view key, std::array<uint8_t, N>& out)
    {
        out = {};
        const auto value = takeOptional(key);
        if (!value)
            return;
        if (!value->isString())
            return wrongType(m_cx, pathOf(key), *value, "a string of hexadecimal digits");
        std::vector<uint8_t> bytes;
        if (!parseHex(value->toString().toStdString(), bytes) || bytes.size() != N)
            return m_cx.fail(LookJsonRule::InvalidValue, pathOf(key),
                             "expected " + std::to_string(N * 2) + " hexadecimal digits");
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

// ---- The fields, for both directions -----------------------------------------------------------
// Io is JsonOut with const structs or JsonIn with mutable ones; each list follows the stream.

template <typename Io, typename Lead>
void leadFields(Io& io, Lead& lead)
{
    io.bytesOr("reserved", lead.reserved);
    io.u32Or("word16", lead.five, kUsualLeadWord);
}

template <typename Io, typename Run>
void outlineFields(Io& io, Run& run)
{
    io.group("outline", [&](auto& g) {
        g.u32Or("word0", run.one, kUsualRunOne);
        g.choice("style", kOutlineStyles, run.style);
        g.f32("width", run.width);
        g.colour("color", run.color);
    });
}

template <typename Io, typename Run>
void fillRunFields(Io& g, Run& run)
{
    g.u32Or("word0", run.one, kUsualRunOne);
    g.u32Or("word4", run.zero, kUsualRunZero);
    g.choice("type", kFillTypes, run.type);
    g.colour("first", run.color1);
    g.colour("second", run.color2);
    g.u32Or("word20", run.hundred, kUsualRunHundred);
}

template <typename Io, typename Run>
void fillFields(Io& io, Run& run)
{
    io.group("fill", [&](auto& g) { fillRunFields(g, run); });
}

template <typename Io, typename P>
void rootFields(Io& io, P& p)
{
    io.f32("left", p.left);
    io.f32("top", p.top);
    io.f32("width", p.width);
    io.f32("height", p.height);
}

template <typename Io, typename P>
void layerFields(Io& io, P& p)
{
    io.group("dial", [&](auto& g) { rootFields(g, p); });
    io.f64("startAngle", p.startAngle);
    io.f64("sweep", p.sweep);
    io.f64("minimum", p.minimum);
    io.f64("maximum", p.maximum);
    io.u32("majorMarks", p.majorCount);
    io.u32("word52", p.word52);
}

template <typename Io, typename P>
void pointerFields(Io& io, P& p, bool needle)
{
    leadFields(io, p.lead);
    outlineFields(io, p.outline);
    fillFields(io, p.fill);
    io.choice("shape", kPointerShapes, p.word60);
    io.bytesOr("reserved64", p.reserved64);
    io.f32("fillOpacity", p.f80);
    io.f32("outlineOpacity", p.f84);
    io.group("shadow", [&](auto& g) {
        g.flag("cast", p.word88);
        g.f32("right", p.f92);
        g.f32("down", p.f96);
        g.colour("color", p.color100);
    });
    io.f64(needle ? "width" : "diameter", p.d104);
    if (needle) {
        io.f64("length", p.d112);
        io.f64("tipLength", p.d120);
    }
}

template <typename Io, typename P>
void bandFields(Io& io, P& p)
{
    leadFields(io, p.lead);
    io.flag("tapered", p.word20);
    io.f64("insidePercent", p.d24);
    io.f64("outsidePercent", p.d32);
    io.f64("designStartAngle", p.d40);
    io.f64("designSweep", p.d48);
    io.f64("firstValue", p.d56);
    io.f64("valueSpan", p.d64);
    outlineFields(io, p.outline);
    fillFields(io, p.fill);
    io.f64("startWidth", p.d112);
    io.f64("radius", p.d120);
    io.f64("endWidth", p.d128);
    io.flag("baseLine", p.word136);
}

template <typename Io, typename P>
void labelsFields(Io& io, P& p)
{
    leadFields(io, p.lead);
    io.u32("word20", p.word20);
    io.group("text", [&](auto& g) {
        g.text("font", p.fontFace);
        g.colour("color", p.textColor);
        g.f64("size", p.textSize);
        g.flag("bold", p.word12);
    });
    io.f64("innerRadius", p.d16);
    io.u32("decimals", p.word24);
    io.choice("orientation", kLabelOrientations, p.word28);
    io.u32("minimumGapPercent", p.word32);
    io.u32("turn", p.word36);
    io.flag("showFirst", p.word40);
    io.flag("showLast", p.word44);
}

template <typename Io, typename P>
void marksFields(Io& io, P& p)
{
    leadFields(io, p.lead);
    outlineFields(io, p.outline);
    fillFields(io, p.fill);
    io.choice("placement", kMarkPlacements, p.word60);
    io.flag("includeEnds", p.word64);
    io.u32("subdivisions", p.word68);
    io.flag("onSubdivisions", p.word72);
    io.u32("minimumSpacing", p.word76);
    io.f64("width", p.d80);
    io.f64("length", p.d88);
    io.f64("radius", p.d96);
    io.flag("visible", p.word104);
    io.flag("antialiased", p.word108);
    io.flag("snapped", p.word112);
}

// The face run ends in the round form with an accent colour and in the fan form with a word that
// reads 100; both then hold the style index.
template <typename Io, typename P>
void backgroundFields(Io& io, P& p, bool fan)
{
    leadFields(io, p.lead);
    outlineFields(io, p.outline);
    io.group("face", [&](auto& g) {
        g.u32Or("word0", p.word36, kUsualRunOne);
        g.u32Or("word4", p.word40, kUsualRunZero);
        g.choice("type", kFillTypes, p.word44);
        g.colour("first", p.color48);
        g.colour("second", p.color52);
        if (fan)
            g.u32Or("word20", p.word56, kUsualFanFaceWord);
        else
            g.colour("accent", p.word56);
        g.choice("style", kFaceStyles, p.word60);
    });
    io.group("rim", [&](auto& g) {
        fillRunFields(g, p.fill);
        g.flag("drawn", p.word88);
        g.f64("width", p.d92);
    });
    io.f64Bytes("light", p.bytes100);
}

template <typename Io, typename P>
void payloadFields(Io& io, uint32_t kind, P& p)
{
    using T = std::remove_const_t<P>;
    if constexpr (std::is_same_v<T, gaugefmt::RootPayload>)
        rootFields(io, p);
    else if constexpr (std::is_same_v<T, gaugefmt::LayerPayload>)
        layerFields(io, p);
    else if constexpr (std::is_same_v<T, gaugefmt::PointerPayload>)
        pointerFields(io, p, kind == gaugefmt::kKindNeedle);
    else if constexpr (std::is_same_v<T, gaugefmt::BandPayload>)
        bandFields(io, p);
    else if constexpr (std::is_same_v<T, gaugefmt::LabelsPayload>)
        labelsFields(io, p);
    else if constexpr (std::is_same_v<T, gaugefmt::MarksPayload>)
        marksFields(io, p);
    else
        backgroundFields(io, p, kind == gaugefmt::kKindBackgroundAlt);
}

template <typename Io, typename S>
void headerFields(Io& io, S& s)
{
    io.group("himetric", [&](auto& g) {
        g.u32("width", s.widthHimetric);
        g.u32("height", s.heightHimetric);
    });
    io.u32("word12", s.word12);
    io.u32("word16", s.word16);
    io.u32("word20", s.word20);
    io.u32("word78", s.word78);
    io.u32("word82", s.word82);
}

// The payload alternative that a kind's layout reads into.
gaugefmt::Payload payloadFor(uint32_t kind)
{
    switch (kind) {
    case gaugefmt::kKindRoot: return gaugefmt::RootPayload {};
    case gaugefmt::kKindLayer: return gaugefmt::LayerPayload {};
    case gaugefmt::kKindNeedle:
    case gaugefmt::kKindCap: return gaugefmt::PointerPayload {};
    case gaugefmt::kKindRange:
    case gaugefmt::kKindScaleBackground: return gaugefmt::BandPayload {};
    case gaugefmt::kKindLabels: return gaugefmt::LabelsPayload {};
    case gaugefmt::kKindMarks: return gaugefmt::MarksPayload {};
    default: return gaugefmt::BackgroundPayload {};
    }
}

void readElement(JsonIn& io, gaugefmt::Element& element)
{
    io.text("name", element.name);
    io.text("instanceName", element.instanceName);
    const KindKey* found = nullptr;
    for (const KindKey& candidate : kKindKeys) {
        if (!io.has(candidate.key))
            continue;
        if (found)
            return io.context().fail(LookJsonRule::InvalidValue, io.pathOf(candidate.key),
                                     "an element has one payload, and this one has " + std::string(found->key) + " too");
        found = &candidate;
    }
    if (!found) {
        std::string keys;
        for (const KindKey& k : kKindKeys)
            keys += (keys.empty() ? "" : ", ") + std::string(k.key);
        io.missing("an element needs one payload, keyed by its kind: " + keys);
        return;
    }
    gaugefmt::KindRules rules;
    [[maybe_unused]] const bool known = gaugefmt::kindRules(found->kind, rules);
    element.kind = element.kindAgain = found->kind;
    element.layoutVersion = rules.layoutVersion;
    element.category = rules.category;
    element.payload = payloadFor(found->kind);
    io.group(found->key, [&](JsonIn& g) { std::visit([&](auto& p) { payloadFields(g, found->kind, p); }, element.payload); });
}

std::string elementPath(size_t index)
{
    return "elements[" + std::to_string(index) + "]";
}

// The rules of the element list that readGaugeState would apply to the stream, said in terms of the JSON.
std::optional<LookJsonError> checkElements(const std::vector<gaugefmt::Element>& elements)
{
    std::map<std::string, size_t> instances;
    bool haveLayer = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const gaugefmt::Element& e = elements[i];
        if ((i == 0) != (e.kind == gaugefmt::kKindRoot))
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i),
                                   i == 0 ? "the first element must be the root" : "a second root" };
        if (e.category == gaugefmt::kCategoryDrawn && !haveLayer)
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i), "a drawn element before any layer" };
        haveLayer = haveLayer || e.kind == gaugefmt::kKindLayer;
        if (const auto [it, added] = instances.emplace(e.instanceName, i); !added)
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i) + ".instanceName",
                                   "instance name \"" + e.instanceName + "\" is " + elementPath(it->second)
                                       + "'s already" };
    }
    if (!haveLayer)
        return LookJsonError { LookJsonRule::InvalidState, "elements", "a gauge needs a layer" };
    return std::nullopt;
}

} // namespace

// ---- Public ------------------------------------------------------------------------------------

std::string_view lookJsonRuleName(LookJsonRule rule)
{
    switch (rule) {
    case LookJsonRule::MalformedJson: return "malformed JSON";
    case LookJsonRule::WrongType: return "wrong type";
    case LookJsonRule::OutOfRange: return "value out of range";
    case LookJsonRule::MissingField: return "missing field";
    case LookJsonRule::UnknownField: return "unknown field";
    case LookJsonRule::InvalidValue: return "invalid value";
    case LookJsonRule::InvalidState: return "not a valid gauge";
    case LookJsonRule::InvalidStream: return "invalid stream";
    case LookJsonRule::Unreadable: return "cannot read";
    }
    return "error";
}

std::string LookJsonError::message() const
{
    std::string text = path.empty() ? std::string() : path + ": ";
    return text.append(lookJsonRuleName(rule)).append(": ").append(detail);
}

QByteArray gaugeStateToJson(const gaugefmt::GaugeState& state)
{
    JsonText text;
    text.open('{');
    JsonOut io(text);
    headerFields(io, state);
    text.key("elements");
    text.open('[');
    for (const gaugefmt::Element& element : state.elements) {
        text.item();
        text.open('{');
        JsonOut e(text);
        e.text("name", element.name);
        e.text("instanceName", element.instanceName);
        e.group(kindKey(element.kind),
                [&](JsonOut& g) { std::visit([&](const auto& p) { payloadFields(g, element.kind, p); }, element.payload); });
        text.close('}');
    }
    text.close(']');
    text.close('}');
    return text.finish();
}

LookJsonResult<QByteArray> streamToJson(std::span<const uint8_t> stream)
{
    const auto state = gaugefmt::readGaugeState(stream);
    if (!state)
        return LookJsonError { LookJsonRule::InvalidStream, {}, state.error().message };
    return gaugeStateToJson(state.value());
}

namespace {

// What Qt's JSON parser lets pass without a word: a key repeated in an object (the last one
// wins) and escapes of lone surrogates (read as replacement characters); bytes that are not UTF-8
// it refuses itself. The scan runs over text that parsed, so its syntax is known to be good, and
// refuses both with the path of the value.
class TextScan {
public:
    explicit TextScan(const QByteArray& json) : m_text(json.constData()), m_end(json.constData() + json.size()) {}

    std::optional<LookJsonError> run()
    {
        m_at = m_text;
        return value({});
    }

private:
    struct Failed {
        LookJsonError error;
    };

    void skipBlanks()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    static int hexValue(char c)
    {
        const auto digit = hexDigit(c);
        return digit ? *digit : -1;
    }

    // The \uXXXX escape at m_at (past the backslash and the u), or -1.
    int escapedUnit()
    {
        if (m_end - m_at < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(m_at[i]);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        m_at += 4;
        return unit;
    }

    // The string at m_at (on its opening quote), decoded to UTF-8 so that two spellings of one
    // key are one key; a lone surrogate escape in it is refused with path.
    std::string string(const std::string& path)
    {
        std::string text;
        for (++m_at; m_at < m_end && *m_at != '"';) {
            if (*m_at != '\\') {
                text += *m_at++;
                continue;
            }
            ++m_at;
            const char kind = m_at < m_end ? *m_at++ : '\0';
            if (kind != 'u') {
                text += kind;   // the escaped character itself serves as its identity
                continue;
            }
            uint32_t code = uint32_t(escapedUnit());
            if (code >= 0xDC00 && code <= 0xDFFF)
                throw Failed { loneSurrogate(path, code) };
            if (code >= 0xD800 && code <= 0xDBFF) {
                int low = -1;
                if (m_end - m_at >= 2 && m_at[0] == '\\' && m_at[1] == 'u') {
                    m_at += 2;
                    low = escapedUnit();
                }
                if (low < 0xDC00 || low > 0xDFFF)
                    throw Failed { loneSurrogate(path, code) };
                code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
            }
            appendUtf8(text, code);
        }
        ++m_at;
        return text;
    }

    static void appendUtf8(std::string& text, uint32_t code)
    {
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xF0 | (code >> 18));
            text += char(0x80 | ((code >> 12) & 0x3F));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }

    static LookJsonError loneSurrogate(const std::string& path, uint32_t unit)
    {
        std::string hex = "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += kHexDigits[(unit >> shift) & 0xF];
        return LookJsonError { LookJsonRule::MalformedJson, path, "text that is not Unicode: a lone surrogate " + hex };
    }

    std::optional<LookJsonError> value(const std::string& path)
    {
        try {
            walk(path);
        } catch (const Failed& failed) {
            return failed.error;
        }
        return std::nullopt;
    }

    void walk(const std::string& path)
    {
        skipBlanks();
        if (m_at >= m_end)
            return;
        if (*m_at == '"') {
            string(path);
        } else if (*m_at == '{') {
            ++m_at;
            std::set<std::string> keys;
            for (skipBlanks(); m_at < m_end && *m_at != '}'; skipBlanks()) {
                if (*m_at == ',') {
                    ++m_at;
                    continue;
                }
                const std::string key = string(path);
                const std::string inner = path.empty() ? key : std::string(path).append(".").append(key);
                if (!keys.insert(key).second)
                    throw Failed { LookJsonError { LookJsonRule::MalformedJson, inner, "key repeated in its object" } };
                skipBlanks();
                ++m_at;   // the colon
                walk(inner);
            }
            ++m_at;
        } else if (*m_at == '[') {
            ++m_at;
            size_t index = 0;
            for (skipBlanks(); m_at < m_end && *m_at != ']'; skipBlanks()) {
                if (*m_at == ',') {
                    ++m_at;
                    ++index;
                    continue;
                }
                walk(path + "[" + std::to_string(index) + "]");
            }
            ++m_at;
        } else {
            while (m_at < m_end && std::string_view(",]} \t\n\r").find(*m_at) == std::string_view::npos)
                ++m_at;
        }
    }

    const char* m_text;
    const char* m_end;
    const char* m_at = nullptr;
};

} // namespace

LookJsonResult<gaugefmt::GaugeState> gaugeStateFromJson(const QByteArray& json)
{
    if (json.size() > kMaxLookFileSize)
        return LookJsonError { LookJsonRule::OutOfRange, {}, "the text is larger than 64 MiB" };
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const QByteArray before = json.left(parseError.offset);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = parseError.offset - (before.lastIndexOf('\n') + 1) + 1;
        return LookJsonError { LookJsonRule::MalformedJson, {},
                               parseError.errorString().toStdString() + " at line " + std::to_string(line)
                                   + ", column " + std::to_string(column) };
    }
    if (!document.isObject())
        return LookJsonError { LookJsonRule::WrongType, {}, "expected an object, found an array" };
    if (auto unclear = TextScan(json).run())
        return *unclear;

    ReadContext cx;
    JsonIn io(cx, document.object(), {});
    gaugefmt::GaugeState state;
    state.formatVersion = gaugefmt::kFormatVersion;
    state.signature = std::string(gaugefmt::kSignature);
    // An editor's pointer to the schema may stand beside the look.
    if (const auto schema = io.takeOptional("$schema"); schema && !schema->isString())
        wrongType(cx, "$schema", *schema, "a string");
    headerFields(io, state);
    if (const auto elements = io.take("elements"); elements && !elements->isArray()) {
        wrongType(cx, "elements", *elements, "an array");
    } else if (elements) {
        const QJsonArray array = elements->toArray();
        for (qsizetype i = 0; i < array.size() && !cx.error; ++i) {
            const std::string path = elementPath(size_t(i));
            if (!array.at(i).isObject()) {
                wrongType(cx, path, array.at(i), "an object");
                break;
            }
            JsonIn element(cx, array.at(i).toObject(), path);
            state.elements.emplace_back();
            readElement(element, state.elements.back());
            element.finish();
        }
    }
    io.finish();
    if (cx.error)
        return *cx.error;
    if (auto broken = checkElements(state.elements))
        return *broken;

    gaugefmt::sealGaugeState(state);
    // The checks above are those of the reader; it has the last word on the bytes.
    if (const auto back = gaugefmt::readGaugeState(gaugefmt::writeGaugeState(state)); !back)
        return LookJsonError { LookJsonRule::InvalidState, "elements", back.error().message };
    return state;
}

LookJsonResult<std::vector<uint8_t>> jsonToStream(const QByteArray& json)
{
    auto state = gaugeStateFromJson(json);
    if (!state)
        return state.error();
    return gaugefmt::writeGaugeState(state.value());
}

bool isJsonText(std::span<const uint8_t> bytes)
{
    constexpr std::array<uint8_t, 3> kByteOrderMark { 0xEF, 0xBB, 0xBF };
    if (bytes.size() >= kByteOrderMark.size() && std::equal(kByteOrderMark.begin(), kByteOrderMark.end(), bytes.begin()))
        bytes = bytes.subspan(kByteOrderMark.size());
    const auto first = std::find_if(bytes.begin(), bytes.end(),
                                    [](uint8_t b) { return b != ' ' && b != '\t' && b != '\n' && b != '\r'; });
    return first != bytes.end() && *first == '{';
}

LookJsonResult<std::vector<uint8_t>> readLookFile(const QString& path)
{
    const auto unreadable = [&](const std::string& reason) {
        return LookJsonError { LookJsonRule::Unreadable, path.toStdString(), reason };
    };
    QByteArray data;
    if (path.startsWith(QLatin1Char(':'))) {
        // A Qt resource is compiled in: its size is what it holds.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return unreadable(file.errorString().toStdString());
        if (file.size() > kMaxLookFileSize)
            return unreadable("larger than 64 MiB");
        data = file.readAll();
    } else {
        auto read = gaugefmt::readBoundedFile(QFile::encodeName(path).toStdString(), size_t(kMaxLookFileSize));
        if (!read)
            return unreadable(read.error());
        const std::vector<uint8_t>& bytes = read.value();
        data = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    if (isJsonText(bytes))
        return jsonToStream(data);
    if (const auto state = gaugefmt::readGaugeState(bytes); !state)
        return LookJsonError { LookJsonRule::InvalidStream, {}, state.error().message };
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace gaugectl
