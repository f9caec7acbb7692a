// The JSON form of a gauge state: byte-identical round trips, the names the fields get, the
// errors of bad documents, and reading a look from a file or a resource.

#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/core/JsonCodec.h"
#include "gaugectl/core/LookJson.h"
#include "TestLooks.h"
#include "binfmt/DlgInit.h"
#include "gaugectl/format/GaugeStream.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include <sys/stat.h>

namespace {

using gaugectl::LookJsonRule;

using Bytes = std::vector<uint8_t>;

// Gives a valid stream of one shared look, which the tests compare against, cut short or turn into
// JSON. The index runs from 0 to kLookCount - 1.
Bytes panelStream(int index)
{
    return gaugectl::format::writeGaugeState(gaugetest::testLook(index));
}

// The streams of the fuzzer's seed corpus: the panel's twenty-four as files of their own, and
// those of the panel's control-initialisation resource.
std::vector<Bytes> seedCorpusStreams()
{
    std::vector<Bytes> streams;
    // Room for both sets: one stream per look written here and one per look from the resource.
    streams.reserve(size_t { 2 } * gaugetest::kLookCount);
    for (int i = 0; i < gaugetest::kLookCount; ++i)
        streams.push_back(panelStream(i));
    const Bytes resource = gaugetest::testLooksResource();
    // The loop's reference to the records member keeps the temporary parse result alive until the
    // loop ends.
    for (const binfmt::DlgInitRecord& record : binfmt::parseDlgInit(resource).records) {
        // A record that yields no control stream is passed over without an error here. The size
        // check in SeedCorpusStreamsComeBackByteForByte is what notices if one drops out.
        if (const auto stream = binfmt::oleControlStream(record.data))
            streams.emplace_back(stream.value().begin(), stream.value().end());
    }
    return streams;
}

// to-json, then from-json: the stream that comes back, or the error on the way.
gaugectl::LookJsonResult<Bytes> roundTrip(std::span<const uint8_t> stream)
{
    // Both directions fail with the same error type, so the first error is handed on as it is, and
    // the caller can print it without knowing which half refused.
    const auto json = gaugectl::streamToJson(stream);
    if (!json)
        return json.error();
    return gaugectl::jsonToStream(json.value());
}

// A void function, because ASSERT_TRUE returns from the function it stands in. A failed conversion
// therefore ends only this call; the calling test goes on to its next stream. The text in what
// identifies the stream in the failure message.
void expectRoundTrip(std::span<const uint8_t> stream, const std::string& what)
{
    const auto back = roundTrip(stream);
    ASSERT_TRUE(back) << what << ": " << back.error().message();
    // Lengths count too: a stream that came back with bytes missing or added at the end is
    // unequal.
    EXPECT_TRUE(std::ranges::equal(back.value(), stream)) << what << " came back changed";
}

TEST(LookJson, PanelStreamsComeBackByteForByte)
{
    for (int i = 0; i < gaugetest::kLookCount; ++i)
        expectRoundTrip(panelStream(i), "panel gauge " + std::to_string(i));
}

TEST(LookJson, SeedCorpusStreamsComeBackByteForByte)
{
    const std::vector<Bytes> streams = seedCorpusStreams();
    // Checked before the loop, because a resource that parsed to fewer records would otherwise
    // just mean fewer streams tried and a passing test.
    ASSERT_EQ(streams.size(), 2u * gaugetest::kLookCount);
    for (size_t i = 0; i < streams.size(); ++i) {
        // Tells a seed that the stream reader itself refuses from a fault in the JSON conversion.
        ASSERT_TRUE(gaugectl::format::readGaugeState(streams[i])) << "seed " << i;
        expectRoundTrip(streams[i], "seed " + std::to_string(i));
    }
}

// Every field of the payloads and the header set to values chosen to be awkward for text: NaNs
// with payloads, infinities, negative zero, subnormals, 0.1, the extremes, random bits.
class FieldScrambler : public gaugectl::format::FieldTrace {
public:
    // The caller's seed fixes the whole sequence of values, so a failing round fails again on the
    // next run.
    explicit FieldScrambler(uint32_t seed) : m_random(seed) {}

    // Follows which element the reader is in. Only titles that start with "element" change the
    // flag, so sections inside an element leave it as it is, and it holds until the next element
    // begins.
    void section(size_t, std::string_view title) override
    {
        if (title.starts_with("element"))
            m_inLayer = title.ends_with("control layer");
    }
    // The reader calls this while it walks the stream. The replacement is only noted here with its
    // offset, and scrambled() patches the bytes after the read, so the reader sees unchanged input
    // throughout.
    void field(size_t offset, std::string_view name, const gaugectl::format::FieldValue& value) override
    {
        // The fields that the reader checks or that follow from others stay; the layer is changed
        // through the state, since the trailer is a digest of it.
        static constexpr std::string_view kFixed[] = { "formatVersion", "lengthAfter", "signature", "kind",
                                                       "kindAgain", "layoutVersion", "category", "name",
                                                       "instanceName", "text.font", "end marker", "trailer" };
        if (m_inLayer || std::ranges::find(kFixed, name) != std::end(kFixed))
            return;
        // The edit's size follows from the type held. Raw bytes are replaced one by one. Whatever
        // is left is taken for a 32-bit word, so a field that is neither four bytes long nor one
        // of the types tested before has to be listed in kFixed. For words, one draw in three
        // gives a value from 0 to 3, which favours small codes; the others use the whole draw.
        if (std::holds_alternative<float>(value))
            m_edits.push_back({ offset, 4, std::bit_cast<uint32_t>(pick(kFloats)) });
        else if (std::holds_alternative<double>(value))
            m_edits.push_back({ offset, 8, std::bit_cast<uint64_t>(pick(kDoubles)) });
        else if (const auto* raw = std::get_if<std::span<const uint8_t>>(&value))
            for (size_t i = 0; i < raw->size(); ++i)
                m_edits.push_back({ offset + i, 1, m_random() & 0xff });
        else
            m_edits.push_back({ offset, 4, m_random() % 3 == 0 ? m_random() % 4 : m_random() });
    }

    // Works in two stages. The layer is changed in the state and sealed, so the trailer fits it.
    // The state is then written and read back with this object as the trace, which yields the
    // offsets of the other fields, and those are overwritten in the finished bytes. The result
    // should still be a stream that the reader accepts.
    Bytes scrambled(int panelIndex)
    {
        gaugectl::format::GaugeState state = gaugetest::testLook(panelIndex);
        // Relies on element 1 of a test look being the control layer; std::get throws if the
        // payload is of another type.
        auto& layer = std::get<gaugectl::format::LayerPayload>(state.elements[1].payload);
        layer.left = pick(kFloats);
        layer.sweep = pick(kDoubles);
        layer.minimum = pick(kDoubles);
        layer.majorCount = m_random();
        // Has to come after the last change to the layer and before the writing, since the trailer
        // is computed from the layer's values.
        gaugectl::format::sealGaugeState(state);
        Bytes bytes = gaugectl::format::writeGaugeState(state);
        // The object is used for many rounds. Edits left from the round before hold offsets into
        // another stream and would damage this one.
        m_edits.clear();
        (void)gaugectl::format::readGaugeState(bytes, this);
        // Puts the value in with the lowest byte first, whatever the byte order of the host. The
        // float 0.1 has the bits 0x3dcccccd and is stored as cd cc cc 3d.
        for (const Edit& edit : m_edits)
            for (size_t i = 0; i < edit.size; ++i)
                bytes[edit.offset + i] = static_cast<uint8_t>(edit.value >> (8 * i));
        return bytes;
    }

private:
    // One replacement in the stream. The size is 1, 4 or 8 bytes, and the low bytes of value are
    // the ones used.
    struct Edit {
        size_t offset;
        size_t size;
        uint64_t value;
    };
    // Among these are the smallest subnormal, the smallest normal and the largest finite float,
    // and a quiet and a signalling NaN whose payload bits must survive. 16777217 is 2^24 + 1,
    // which a float cannot hold, so it is stored as 16777216.
    static constexpr float kFloats[] = { 0.0f, -0.0f, 0.1f, 1e-45f, 1.17549435e-38f, 3.40282347e+38f,
                                         std::numeric_limits<float>::infinity(), std::bit_cast<float>(0x7fc00001u),
                                         std::bit_cast<float>(0xff800001u), 1.0f / 3.0f, 16777217.0f };
    // The same kinds of value for doubles. 9007199254740993 is 2^53 + 1 and rounds to
    // 9007199254740992 when stored. 1e23 has no exact double either, so its text must lead back to
    // the same nearest one.
    static constexpr double kDoubles[] = { 0.0, -0.0, 0.1, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                                           -std::numeric_limits<double>::infinity(),
                                           std::bit_cast<double>(0x7ff8000000000001ull),
                                           std::bit_cast<double>(0xfff0000000000001ull), 1.0 / 3.0,
                                           9007199254740993.0, 123456789012345680.0, 1e23 };

    // Taking the pool as a reference to an array lets the compiler deduce its length, so the index
    // stays in range when a pool grows.
    template <typename T, size_t N>
    T pick(const T (&pool)[N])
    {
        // One value in four is random bits, the rest from the pool.
        if (m_random() % 4 == 0) {
            // The choice is made at compile time because std::bit_cast compiles only between types
            // of equal size. The generator yields 32 bits a draw, so a double takes two draws.
            if constexpr (sizeof(T) == 4)
                return std::bit_cast<T>(static_cast<uint32_t>(m_random()));
            else
                return std::bit_cast<T>(uint64_t { m_random() } << 32 | m_random());
        }
        return pool[m_random() % N];
    }

    // Carries on from round to round, so the same look gets other values when its turn comes
    // again.
    std::mt19937 m_random;
    // True while the reader is inside the layer element, whose fields must not be patched in the
    // bytes because the trailer would no longer match.
    bool m_inLayer = false;
    // Offsets into the stream of the current call of scrambled().
    std::vector<Edit> m_edits;
};

TEST(LookJson, EveryStoredValueComesBackBitForBit)
{
    FieldScrambler scrambler(20261215);
    qsizetype asBits = 0;
    // With twenty-four looks, 96 rounds take each look four times.
    for (int round = 0; round < 96; ++round) {
        const Bytes stream = scrambler.scrambled(round % gaugetest::kLookCount);
        // The scrambled bytes must still be a stream the reader takes; otherwise a failure below
        // would say nothing about the JSON.
        ASSERT_TRUE(gaugectl::format::readGaugeState(stream)) << "round " << round;
        expectRoundTrip(stream, "round " + std::to_string(round));
        // Counts the values written as strings of hexadecimal bits, by the end of a key followed
        // by a string that starts with 0x.
        asBits += gaugectl::streamToJson(stream).value().count("\": \"0x");
    }
    // Guards the test itself: if the scrambler stopped producing such values, the round trips
    // would still pass but prove much less. The bound comes to a little over five such values a
    // round.
    EXPECT_GT(asBits, 500) << "the values that no JSON number holds were tried";
}

TEST(LookJson, NamesOfAnyBytesComeBack)
{
    // Some of these are not valid UTF-8. Raw bytes of that kind are refused in JSON text, as
    // RepeatedKeysAndTextThatIsNotUnicodeAreRefusedWithThePath shows, so the writer has to express
    // them in another way that reads back to the same bytes.
    const std::string names[] = { "", "plain", "控制层", "quote \" backslash \\ tab \t newline \n",
                                  std::string("\x01\x1f\x7f", 3), "\xff\xfe not UTF-8", "\xed\xa0\x80 a surrogate",
                                  "\xef\xbb\xbf byte order mark", "emoji \xf0\x9f\x8c\xa1" };
    for (const std::string& name : names) {
        gaugectl::format::GaugeState state = gaugetest::testLook(3);
        state.elements[2].name = name;
        // Instance names must differ within a look, since a repeated one is refused as an invalid
        // state. The suffix keeps this one apart from the others while still carrying the awkward
        // bytes.
        state.elements[2].instanceName = name + " of the needle";
        std::get<gaugectl::format::LabelsPayload>(state.elements[5].payload).fontFace = name;
        gaugectl::format::sealGaugeState(state);
        expectRoundTrip(gaugectl::format::writeGaugeState(state), "name \"" + name + "\"");
    }
}

// What a value of the layer looks like in the text: a number where one reads back exactly.
TEST(LookJson, DoublesAreNumbersWhereTheyReadBackAndBitsWhereNot)
{
    // The right side is the exact text expected after the key. JSON has no NaN or infinity, so
    // these appear as a string with the sixteen hexadecimal digits of their bits. A whole number
    // such as 300 is written without a fraction.
    const std::pair<double, QString> cases[] = {
        { 0.1, "0.1" },
        { 5e-324, "5e-324" },
        { 2.2250738585072014e-308, "2.2250738585072014e-308" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
        { 300, "300" },
        { std::numeric_limits<double>::quiet_NaN(), "\"0x7ff8000000000000\"" },
        { std::numeric_limits<double>::infinity(), "\"0x7ff0000000000000\"" },
    };
    for (const auto& [value, text] : cases) {
        gaugectl::format::GaugeState state = gaugetest::testLook(0);
        std::get<gaugectl::format::LayerPayload>(state.elements[1].payload).sweep = value;
        gaugectl::format::sealGaugeState(state);
        const QByteArray json = gaugectl::gaugeStateToJson(state);
        // The comma and line break belong to the pattern, so the whole value is compared: 300
        // would not match a text of 300.5.
        EXPECT_TRUE(json.contains(("\"sweep\": " + text + ",\n").toUtf8())) << text.toStdString() << "\n"
                                                                             << json.left(900).toStdString();
        const auto back = gaugectl::gaugeStateFromJson(json);
        ASSERT_TRUE(back) << back.error().message();
        // Compared as bits because a NaN is unequal to itself, and because == takes 0.0 and -0.0
        // for the same value.
        EXPECT_EQ(std::bit_cast<uint64_t>(std::get<gaugectl::format::LayerPayload>(back.value().elements[1].payload).sweep),
                  std::bit_cast<uint64_t>(value))
            << text.toStdString();
    }
}

TEST(LookJson, FieldsAreNamedByTheirMeaning)
{
    const auto json = gaugectl::streamToJson(panelStream(9));
    ASSERT_TRUE(json);
    // Read with Qt's parser and not with the library's own reader, so a wrong name that writer and
    // reader shared would still show up here.
    const QJsonObject root = QJsonDocument::fromJson(json.value()).object();
    const QJsonArray elements = root["elements"].toArray();
    ASSERT_EQ(elements.size(), 10);
    const QJsonObject layer = elements[1].toObject()["layer"].toObject();
    EXPECT_EQ(layer["dial"].toObject()["top"].toDouble(), 10.0);
    EXPECT_EQ(layer["startAngle"].toDouble(), 90.0);
    EXPECT_EQ(layer["sweep"].toDouble(), 90.0);
    EXPECT_EQ(layer["majorMarks"].toInt(), 6);
    const QJsonObject needle = elements[2].toObject()["needle"].toObject();
    // The digits are alpha, red, green and blue, so FF at the front means opaque.
    EXPECT_EQ(needle["fill"].toObject()["first"].toString(), "#FF619FF3");
    EXPECT_EQ(needle["fill"].toObject()["type"].toString(), "litAcross");
    EXPECT_EQ(needle["shape"].toString(), "tapered");
    EXPECT_EQ(needle["length"].toDouble(), 48.0);
    EXPECT_EQ(needle["tipLength"].toDouble(), 36.0);
    // The float nearest to 0.1 is about 0.100000001490116 when widened to a double, so this
    // equality holds only if the text says 0.1.
    EXPECT_EQ(needle["outline"].toObject()["width"].toDouble(), 0.1) << "a float written in its own shortest form";
    EXPECT_FALSE(needle.contains("reserved")) << "the usual zero bytes are left out";
    const QJsonObject text = elements[5].toObject()["labels"].toObject()["text"].toObject();
    EXPECT_EQ(text["font"].toString(), "Tahoma");
    EXPECT_EQ(text["size"].toDouble(), 5.0);
    // Compared as a JSON value, because toBool() would give false for a missing key as well.
    EXPECT_EQ(text["bold"], QJsonValue(false));
    const QJsonObject background = elements[9].toObject()["fanBackground"].toObject();
    EXPECT_EQ(background["face"].toObject()["style"].toString(), "satin");
    EXPECT_EQ(background["rim"].toObject()["type"].toString(), "metallic");
    // Keys in the order of the stream, not sorted.
    EXPECT_LT(json.value().indexOf("\"startAngle\""), json.value().indexOf("\"sweep\""));
    // The raw text is searched because a parsed QJsonObject has its keys sorted. Sorting would put
    // maximum first, then minimum, startAngle and sweep, so these two checks would fail on sorted
    // output.
    EXPECT_LT(json.value().indexOf("\"sweep\""), json.value().indexOf("\"minimum\""));
    EXPECT_LT(json.value().indexOf("\"minimum\""), json.value().indexOf("\"maximum\""));
}

// A hand edit lands in the field the key names, and the stream is sealed for it.
TEST(LookJson, EditsLandInTheirFields)
{
    QJsonObject root = QJsonDocument::fromJson(gaugectl::streamToJson(panelStream(0)).value()).object();
    QJsonArray elements = root["elements"].toArray();
    QJsonObject layerElement = elements[1].toObject();
    QJsonObject layer = layerElement["layer"].toObject();
    layer["sweep"] = 180;
    // Qt's JSON types are values, and toObject() and toArray() return copies. Each changed object
    // has to be put back into its parent from the inside out, or the edit is silently lost.
    layerElement["layer"] = layer;
    elements[1] = layerElement;
    QJsonObject needleElement = elements[2].toObject();
    QJsonObject needle = needleElement["needle"].toObject();
    needle["length"] = 50.5;
    needle["shape"] = 7;   // a code without a name
    QJsonObject fill = needle["fill"].toObject();
    fill["second"] = "#123456";
    needle["fill"] = fill;
    needleElement["needle"] = needle;
    elements[2] = needleElement;
    root["elements"] = elements;

    // Qt writes the keys of an object in sorted order, so this also shows that the reader does not
    // depend on the order of the stream.
    const auto state = gaugectl::gaugeStateFromJson(QJsonDocument(root).toJson());
    ASSERT_TRUE(state) << state.error().message();
    const auto& l = std::get<gaugectl::format::LayerPayload>(state.value().elements[1].payload);
    const auto& p = std::get<gaugectl::format::PointerPayload>(state.value().elements[2].payload);
    EXPECT_EQ(l.sweep, 180.0);
    EXPECT_EQ(p.length, 50.5);
    // A choice may be given as a number when its code has no name. An unknown word is refused, as
    // the case with "triangle" shows.
    EXPECT_EQ(p.shape, 7u);
    // Six digits give no alpha, and the colour comes out opaque: "#123456" becomes 0xFF123456.
    EXPECT_EQ(p.fill.color2, 0xFF123456u);
    // The edited sweep changes the layer that the trailer is a digest of, so the old trailer would
    // no longer fit.
    EXPECT_EQ(state.value().trailer, gaugectl::format::stateTrailer(state.value()));
    EXPECT_TRUE(gaugectl::format::readGaugeState(gaugectl::format::writeGaugeState(state.value())));
}

TEST(LookJson, AStreamTheReaderRefusesIsRefusedWithItsError)
{
    Bytes stream = panelStream(2);
    // One byte short is enough to make the stream invalid.
    stream.pop_back();
    const auto read = gaugectl::format::readGaugeState(stream);
    ASSERT_FALSE(read);
    const auto json = gaugectl::streamToJson(stream);
    ASSERT_FALSE(json);
    EXPECT_EQ(json.error().rule, LookJsonRule::InvalidStream);
    // The stream reader's own message is passed on word for word. No JSON field is involved, so
    // the full message below starts with the rule and has no path in front.
    EXPECT_EQ(json.error().detail, read.error().message);
    EXPECT_EQ(json.error().message(), "invalid stream: " + read.error().message);
}

// Sets (or with no value, removes) the value at a path like "elements[2].needle.length".
QJsonValue edit(const QJsonValue& at, QStringView path, const std::optional<QJsonValue>& value)
{
    // Takes one step off the front of the path: a key, with or without a leading dot, in group 1,
    // or an index in brackets in group 2. "elements[2].needle.length" is taken apart as elements,
    // [2], .needle and .length, one step for each level of recursion.
    static const QRegularExpression kHead(QStringLiteral(R"(^(?:\.?([^.\[]+)|\[(\d+)\]))"));
    const auto match = kHead.match(path.toString());
    const QStringView rest = path.mid(match.capturedLength());
    if (match.hasCaptured(1)) {
        QJsonObject object = at.toObject();
        const QString key = match.captured(1);
        // Removal happens only at the last step and only for a key. Setting a key that is not
        // there adds it, which the cases with unknown fields rely on.
        if (rest.isEmpty() && !value)
            object.remove(key);
        else
            object[key] = rest.isEmpty() ? *value : edit(object[key], rest, value);
        return object;
    }
    QJsonArray array = at.toArray();
    const auto index = match.captured(2).toLongLong();
    // A path that ends in an index needs a value, because this branch does not remove. The index
    // must already exist in the array.
    array[index] = rest.isEmpty() ? *value : edit(array[index], rest, value);
    return array;
}

// The path that is edited and the path the error reports are kept apart because they can differ:
// with elements[2].needle removed, the error names elements[2], the element left without a
// payload.
struct ErrorCase {
    const char* what;
    QString path;                      // edited; empty for a case of whole text
    std::optional<QJsonValue> value;   // none removes the field
    LookJsonRule rule;
    std::string errorPath;
};

TEST(LookJson, ABrokenDocumentIsRefusedWithThePathAndTheRule)
{
    // The starting point of the cases, which stays unchanged: edit() returns an altered copy, so a
    // case holds just its own fault.
    const QJsonValue good = QJsonDocument::fromJson(gaugectl::streamToJson(panelStream(1)).value()).object();
    using R = LookJsonRule;
    // The rule depends on how a value fails. For a count, 2.5 is the wrong type, while -1 and
    // 4294967296, one more than 32 bits hold, are out of range. 1e39 is a fine double but above
    // the largest float, about 3.4e38. "0x7ff8" has four digits where a double needs sixteen. The
    // misspelt "lenght" is added beside the correct key, so only the unknown name is at fault.
    // InvalidState is for documents whose fields read well but do not make a valid look together.
    const ErrorCase cases[] = {
        { "a string for a number", "elements[2].needle.length", "long", R::WrongType, "elements[2].needle.length" },
        { "a fraction for a count", "elements[1].layer.majorMarks", 2.5, R::WrongType, "elements[1].layer.majorMarks" },
        { "a negative count", "elements[1].layer.majorMarks", -1, R::OutOfRange, "elements[1].layer.majorMarks" },
        { "a count beyond 32 bits", "elements[1].layer.majorMarks", 4294967296.0, R::OutOfRange,
          "elements[1].layer.majorMarks" },
        { "beyond a float", "elements[0].root.width", 1e39, R::OutOfRange, "elements[0].root.width" },
        { "a missing field", "elements[2].needle.length", std::nullopt, R::MissingField, "elements[2].needle.length" },
        { "a missing header field", "word12", std::nullopt, R::MissingField, "word12" },
        { "an unknown field", "elements[2].needle.lenght", 50, R::UnknownField, "elements[2].needle.lenght" },
        { "an unknown top-level field", "comment", "mine", R::UnknownField, "comment" },
        { "a colour of bad digits", "elements[2].needle.fill.first", "#GG0000", R::InvalidValue,
          "elements[2].needle.fill.first" },
        { "a number for a colour", "elements[2].needle.fill.first", 5, R::WrongType, "elements[2].needle.fill.first" },
        { "an unknown choice", "elements[2].needle.shape", "triangle", R::InvalidValue, "elements[2].needle.shape" },
        { "an object for a flag", "elements[2].needle.shadow.cast", QJsonObject(), R::WrongType,
          "elements[2].needle.shadow.cast" },
        { "bad hexadecimal bits", "elements[1].layer.sweep", "0x7ff8", R::InvalidValue, "elements[1].layer.sweep" },
        { "a NUL in a name", "elements[2].name", QStringLiteral("a\u0000b"), R::InvalidValue, "elements[2].name" },
        { "a text that is not a string", "elements[5].labels.text.font", QJsonArray(), R::WrongType,
          "elements[5].labels.text.font" },
        { "an element that is not an object", "elements[3]", 3, R::WrongType, "elements[3]" },
        { "an element without a payload", "elements[2].needle", std::nullopt, R::MissingField, "elements[2]" },
        { "an element with two payloads", "elements[2].cap", QJsonObject(), R::InvalidValue, "elements[2].cap" },
        { "a group that is not an object", "himetric", "big", R::WrongType, "himetric" },
        { "elements that are not an array", "elements", QJsonObject(), R::WrongType, "elements" },
        { "a repeated instance name", "elements[3].instanceName", "Needle1", R::InvalidState,
          "elements[3].instanceName" },
        { "the root not first", "elements[0]", QJsonObject { { "name", "" }, { "instanceName", "" }, { "cap", good["elements"][3]["cap"] } },
          R::InvalidState, "elements[0]" },
        { "no elements", "elements", QJsonArray(), R::InvalidState, "elements" },
    };
    for (const ErrorCase& c : cases) {
        const QByteArray json = QJsonDocument(edit(good, c.path, c.value).toObject()).toJson();
        const auto result = gaugectl::jsonToStream(json);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().rule, c.rule) << c.what << ": " << result.error().message();
        EXPECT_EQ(result.error().path, c.errorPath) << c.what << ": " << result.error().message();
        // Pins the layout of the message: path, name of the rule, then the detail, parted by a
        // colon and a blank.
        EXPECT_TRUE(result.error().message().starts_with(c.errorPath + ": "
                                                         + std::string(gaugectl::lookJsonRuleName(c.rule)) + ": "))
            << result.error().message();
    }
}

TEST(LookJson, TextThatIsNotOneJsonObjectIsRefused)
{
    const QByteArray good = gaugectl::streamToJson(panelStream(1)).value();
    // These fail before a field is reached, so the detail is what tells them apart. The missing
    // comma is made by putting a second string straight after the key word16, where a colon is
    // due, and the message has to name that line. QByteArray::replace works in place, hence the
    // copy of good.
    const std::tuple<const char*, QByteArray, LookJsonRule, std::string> cases[] = {
        { "empty", "", LookJsonRule::MalformedJson, "" },
        { "cut short", good.left(good.size() / 2), LookJsonRule::MalformedJson, "" },
        { "trailing garbage", good + "x", LookJsonRule::MalformedJson, "garbage at the end of the document" },
        { "a missing comma", QByteArray(good).replace("\"word16\"", "\"word16\" \"x\": 1,"),
          LookJsonRule::MalformedJson, "at line 7," },
        { "an array", "[]", LookJsonRule::WrongType, "expected an object" },
    };
    for (const auto& [what, text, rule, detail] : cases) {
        const auto result = gaugectl::jsonToStream(text);
        ASSERT_FALSE(result) << what;
        EXPECT_EQ(result.error().rule, rule) << what << ": " << result.error().message();
        EXPECT_TRUE(result.error().path.empty()) << what;
        EXPECT_NE(result.error().detail.find(detail), std::string::npos) << what << ": " << result.error().detail;
    }
}

TEST(LookJson, OptionalFieldsTakeTheirUsualValues)
{
    // A look may carry a pointer to its schema, and leave out the fields that hold their usual values.
    QJsonValue json = QJsonDocument::fromJson(gaugectl::streamToJson(panelStream(1)).value()).object();
    // This key is accepted only by name: the unknown top-level key "comment" is refused in
    // ABrokenDocumentIsRefusedWithThePathAndTheRule.
    json = edit(json, u"$schema", QJsonValue("gauge-look.schema.json"));
    json = edit(json, u"elements[2].needle.fill.word20", QJsonValue(100));
    // Thirty-two digits for sixteen bytes, first byte first, so the last pair, 0f, ends up at
    // index 15.
    json = edit(json, u"elements[2].needle.reserved64", QJsonValue("000102030405060708090a0b0c0d0e0f"));
    const auto state = gaugectl::gaugeStateFromJson(QJsonDocument(json.toObject()).toJson());
    ASSERT_TRUE(state) << state.error().message();
    const auto& needle = std::get<gaugectl::format::PointerPayload>(state.value().elements[2].payload);
    EXPECT_EQ(needle.fill.hundred, 100u);
    EXPECT_EQ(needle.lead.five, 5u);
    EXPECT_EQ(needle.reserved64[15], 0x0f);
}

// Qt's parser would keep the last of a repeated key and read bad text as replacement characters;
// the reader refuses both, naming where.
TEST(LookJson, RepeatedKeysAndTextThatIsNotUnicodeAreRefusedWithThePath)
{
    const QByteArray good = gaugectl::streamToJson(panelStream(0)).value();
    // Works on a copy of the good text. The check that the searched text is there matters: if the
    // writer's layout changed, nothing would be replaced and the case would be testing a valid
    // document. It is an EXPECT because ASSERT cannot be used in a lambda that returns a value.
    const auto replaced = [&](const char* from, const QByteArray& to) {
        QByteArray json = good;
        EXPECT_TRUE(json.contains(from)) << from;
        return json.replace(from, to);
    };
    const struct {
        QByteArray json;
        std::string path;
        std::string detail;
    } cases[] = {
        { replaced("\"word12\": 0,", "\"word12\": 0, \"word12\": 1,"), "word12", "key repeated in its object" },
        { replaced("\"tipLength\": 39.3", "\"tipLength\": 39.3, \"tip\\u004cength\": 1"), "elements[2].needle.tipLength",
          "key repeated in its object" },
        { replaced("\"instanceName\": \"Needle1\"", "\"instanceName\": \"Needle\\ud800\""), "elements[2].instanceName",
          "text that is not Unicode: a lone surrogate \\ud800" },
        { replaced("\"instanceName\": \"Needle1\"", "\"instanceName\": \"\\udc00Needle\""), "elements[2].instanceName",
          "text that is not Unicode: a lone surrogate \\udc00" },
        { replaced("\"instanceName\": \"Needle1\"", "\"instanceName\": \"\\ud800\\u0041\""), "elements[2].instanceName",
          "text that is not Unicode: a lone surrogate \\ud800" },
        { replaced("\"instanceName\": \"Needle1\"", "\"instanceName\": \"Needle\xff\""), "",
          "invalid UTF8 string at line 42" },
        { replaced("\"instanceName\": \"Needle1\"", "\"instanceName\": \"\xed\xa0\x80\""), "", "invalid UTF8 string at line 42" },
        { replaced("\"instanceName\": \"Needle1\"", "\"instanceName\": \"\xc0\xae\""), "", "invalid UTF8 string at line 42" },
    };
    for (const auto& c : cases) {
        const auto state = gaugectl::gaugeStateFromJson(c.json);
        ASSERT_FALSE(state) << c.detail;
        EXPECT_EQ(state.error().rule, LookJsonRule::MalformedJson) << state.error().message();
        EXPECT_EQ(state.error().path, c.path) << state.error().message();
        EXPECT_NE(state.error().detail.find(c.detail), std::string::npos) << state.error().message();
    }
    // A surrogate pair and any character of UTF-8 are text like any other.
    for (const auto& [written, read] : { std::pair { QByteArray("Needle\\ud83d\\ude00"), std::string("Needle\xf0\x9f\x98\x80") },
                                         std::pair { QByteArray("Nadel \xe2\x86\x92"), std::string("Nadel \xe2\x86\x92") } }) {
        // The escapes d83d and de00 together stand for U+1F600, whose UTF-8 form is f0 9f 98 80;
        // the arrow is written as UTF-8 directly.
        const auto state = gaugectl::gaugeStateFromJson(replaced("\"instanceName\": \"Needle1\"", "\"instanceName\": \"" + written + "\""));
        ASSERT_TRUE(state) << state.error().message();
        EXPECT_EQ(state.value().elements[2].instanceName, read);
    }
}

TEST(LookJson, TextAboveTheFileCapIsRefusedUnread)
{
    // One byte above the cap. Apart from its size the text is well-formed JSON, an object holding
    // nothing but blanks, so the error can only come from the length.
    QByteArray huge(64 * 1024 * 1024 + 1, ' ');
    huge[0] = '{';
    huge[huge.size() - 1] = '}';
    const auto state = gaugectl::gaugeStateFromJson(huge);
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().rule, LookJsonRule::OutOfRange);
    EXPECT_EQ(state.error().detail, "the text is larger than 64 MiB");
    // The other entry point keeps to the same cap.
    EXPECT_FALSE(gaugectl::jsonToStream(huge));
}

// Gives each test a temporary directory of its own, which is removed with its files when the
// test's fixture is destroyed.
class LookFile : public testing::Test {
protected:
    // The file is closed, and so flushed, when the QFile goes out of scope, before the caller gets
    // the name and reads it. Writing to a name again replaces the old content.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray asBytes(const Bytes& bytes)
    {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    QTemporaryDir m_dir;
};

TEST_F(LookFile, ReadsJsonAndStreamsToldApartByContent)
{
    const Bytes stream = panelStream(6);
    const QByteArray json = gaugectl::streamToJson(stream).value();
    // The names say nothing: the content does.
    for (const auto& [name, content] : { std::pair { "look.bin", json }, std::pair { "look.json", asBytes(stream) },
                                         std::pair { "bom.txt", "\xef\xbb\xbf  \n" + json } }) {
        // JSON and stream must both come back as the same stream bytes. The third case also has a
        // byte order mark, blanks and a line break before the opening brace.
        const auto read = gaugectl::readLookFile(write(name, content));
        ASSERT_TRUE(read) << name << ": " << read.error().message();
        EXPECT_EQ(read.value(), stream) << name;
    }
}

TEST_F(LookFile, RefusesWhatIsNeitherWithTheReason)
{
    // The second case gives its length because the bytes contain zeros, at which a plain C string
    // would end. The first is well-formed JSON and gets as far as the missing header fields.
    const struct {
        QByteArray content;
        LookJsonRule rule;
    } cases[] = {
        { "{ \"elements\": [] }", LookJsonRule::MissingField },
        { QByteArray("\x00\x00\x01\x00\x05", 5), LookJsonRule::InvalidStream },
        { "", LookJsonRule::InvalidStream },
    };
    for (const auto& c : cases) {
        const auto read = gaugectl::readLookFile(write("bad", c.content));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().rule, c.rule) << read.error().message();
    }
    // filePath() only builds the name; no such file is created.
    const auto missing = gaugectl::readLookFile(m_dir.filePath("none.json"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rule, LookJsonRule::Unreadable);
    EXPECT_NE(missing.error().message().find("none.json"), std::string::npos) << missing.error().message();
}

// A device, FIFO or directory is refused before anything is read from it (a FIFO without a writer
// once blocked the reader for good, /dev/zero was read until memory ran out), and so is a file
// above the cap; the reason is the system's, the path named once.
TEST_F(LookFile, OnlyRegularFilesWithinTheCapAreRead)
{
    const QString fifo = m_dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString loop = m_dir.filePath("loop");
    // Two links that point at each other. The first is made while its target does not exist yet,
    // which a symbolic link allows.
    ASSERT_TRUE(QFile::link(m_dir.filePath("loop2"), loop));
    ASSERT_TRUE(QFile::link(loop, m_dir.filePath("loop2")));
    const QString large = m_dir.filePath("large.json");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64 { 64 } * 1024 * 1024 + 1));   // sparse: nothing is written
    }
    // The reasons are compared in full. The two about links and missing files are the system's own
    // texts for ELOOP and ENOENT, so they depend on the platform and its locale.
    const std::pair<QString, std::string> cases[] = {
        { fifo, "not a regular file but a FIFO" },
        { QStringLiteral("/dev/zero"), "not a regular file but a character device" },
        { QStringLiteral("/dev/urandom"), "not a regular file but a character device" },
        { QStringLiteral("/dev/null"), "not a regular file but a character device" },
        { m_dir.path(), "not a regular file but a directory" },
        { loop, "Too many levels of symbolic links" },
        { m_dir.filePath("none.json"), "No such file or directory" },
        { large, "larger than 64 MiB" },
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer timer;
        timer.start();
        const auto read = gaugectl::readLookFile(path);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().rule, LookJsonRule::Unreadable);
        EXPECT_EQ(read.error().message(), path.toStdString() + ": cannot read: " + reason);

        // A new widget for each path, so isLoaded() cannot be true from an earlier look. The
        // widget has to report the same message as the direct read.
        gaugectl::GaugeWidget widget;
        widget.setLook(path);
        EXPECT_FALSE(widget.isLoaded());
        EXPECT_EQ(widget.error().toStdString(), read.error().message());
        // The time covers the direct read and the widget's. It catches a slow refusal; a read that
        // blocked for good would hang here instead of failing.
        EXPECT_LT(timer.elapsed(), 2000);
    }
}

// The look of the test resource is panel gauge 4 edited by hand: green face, red needle, half a circle.
TEST_F(LookFile, ReadsAQtResource)
{
    // A path that starts with ":/" names data built into the program, not a file on disk, so the
    // demand for a regular file must not shut it out.
    const auto read = gaugectl::readLookFile(QStringLiteral(":/looks/edited-look.json"));
    ASSERT_TRUE(read) << read.error().message();
    const auto state = gaugectl::format::readGaugeState(read.value());
    ASSERT_TRUE(state);
    EXPECT_EQ(std::get<gaugectl::format::LayerPayload>(state.value().elements[1].payload).sweep, 180.0);
    // Opaque red: alpha FF, red E0, no green or blue.
    EXPECT_EQ(std::get<gaugectl::format::PointerPayload>(state.value().elements[2].payload).fill.color1, 0xFFE00000u);
}

TEST_F(LookFile, AWidgetLoadsAFileOrKeepsItsLookWithTheReason)
{
    gaugectl::GaugeWidget widget;
    widget.setLook(QStringLiteral(":/looks/edited-look.json"));
    ASSERT_TRUE(widget.isLoaded()) << widget.error().toStdString();
    EXPECT_EQ(widget.sizeHint(), QSize(132, 127));
    // Kept as the identity of the loaded look, to tell below whether the widget still uses the
    // same renderer or has made another.
    const auto* loaded = gaugectl::GaugeWidgetPrivate::get(widget).renderer();

    const QString broken = write("broken.json", "{ \"himetric\": 3 }");
    widget.setLook(broken);
    // The widget puts the file's path in front of the reader's message, which itself consists of
    // the field's path, the rule and the detail.
    EXPECT_EQ(widget.error(), broken + QStringLiteral(": himetric: wrong type: expected an object, found a number"));
    EXPECT_EQ(widget.look(), QStringLiteral(":/looks/edited-look.json")) << "the look names what is shown";
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).renderer(), loaded) << "a refused file keeps the look loaded";

    // After a refused file the widget must still take a good one, here a binary stream, and drop
    // the old error.
    widget.setLook(write("gauge.bin", asBytes(panelStream(20))));
    EXPECT_TRUE(widget.error().isEmpty()) << widget.error().toStdString();
    EXPECT_NE(gaugectl::GaugeWidgetPrivate::get(widget).renderer(), loaded);
}

} // namespace

// A field whose meaning becomes known gets a name, and looks written with its offset key still read.
TEST(LookJson, RenamedFieldsReadUnderTheirFormerKey)
{
    // Exactly one of value and rule is set: the number read, or the rule that is broken together
    // with the path it is reported at.
    struct Case {
        const char* json;
        std::optional<uint32_t> value;
        std::optional<gaugectl::LookJsonRule> rule;
        const char* path;
    };
    // Either key alone gives the value. With both present the error names the former key as the
    // one too many; with neither it names the new key, so a user is pointed to the current name.
    const Case cases[] = {
        { R"({"turns": 7})", 7u, std::nullopt, "" },
        { R"({"word36": 7})", 7u, std::nullopt, "" },
        { R"({"turns": 7, "word36": 8})", std::nullopt, gaugectl::LookJsonRule::InvalidValue, "labels.word36" },
        { R"({})", std::nullopt, gaugectl::LookJsonRule::MissingField, "labels.turns" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        gaugectl::json::ReadContext cx;
        // Reads a bare object without a whole document around it. The last argument is the path
        // the object is taken to have, which is why the errors begin with "labels.".
        gaugectl::json::JsonIn in(cx, QJsonDocument::fromJson(c.json).object(), "labels");
        // The former key is made known before u32() looks the field up. Errors are gathered in cx
        // and not returned by these calls, so they are checked once after finish().
        in.acceptOldKey("turns", "word36");
        uint32_t value = 0;
        in.u32("turns", value);
        in.finish();
        // Compares only whether there is an error with whether one is expected, and stops if they
        // differ, because the branches below read the optional that should be set.
        ASSERT_EQ(cx.error.has_value(), c.rule.has_value()) << (cx.error ? cx.error->message() : "");
        if (c.rule) {
            EXPECT_EQ(cx.error->rule, *c.rule);
            EXPECT_EQ(cx.error->path, c.path);
        } else {
            EXPECT_EQ(value, *c.value);
        }
    }
}
