// The stream reader and writer: round trips, the trailer, and refusals of damaged streams.

#include "gaugectl/format/GaugeStream.h"

#include "binfmt/Writer.h"
#include "TestLooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace gaugectl::format;
using namespace gaugetest;

namespace {

std::vector<uint8_t> panelStream(int index)
{
    return writeGaugeState(testLook(index));
}

// Collects the trace of a read, to see what the reader reports and where.
struct SectionRecorder final : FieldTrace {
    std::vector<std::pair<size_t, std::string>> sections;
    size_t fields = 0;
    void section(size_t offset, std::string_view title) override { sections.emplace_back(offset, title); }
    void field(size_t, std::string_view, const FieldValue&) override { ++fields; }
};

} // namespace

TEST(GaugeStream, EveryPanelStreamReadsBackToItsStateAndWritesBackToItsBytes)
{
    for (int i = 0; i < kLookCount; ++i) {
        SCOPED_TRACE(i);
        const GaugeState state = testLook(i);
        const auto bytes = writeGaugeState(state);
        ASSERT_EQ(bytes.size(), kLookStreamSize);
        const auto read = readGaugeState(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read.value(), state);
        EXPECT_EQ(writeGaugeState(read.value()), bytes);
    }
}

TEST(GaugeStream, TraceReportsEveryPartAtItsOffset)
{
    SectionRecorder trace;
    const auto bytes = panelStream(0);
    ASSERT_TRUE(readGaugeState(bytes, &trace).ok());

    const std::vector<std::pair<size_t, std::string>> expected {
        { 0, "header" },
        { 86, "element 0: root" }, { 104, "payload" },
        { 120, "element 1: control layer" }, { 157, "payload" },
        { 213, "element 2: needle" }, { 244, "payload" },
        { 372, "element 3: cap" }, { 397, "payload" },
        { 509, "element 4: range" }, { 550, "payload" },
        { 690, "element 5: scale labels" }, { 745, "payload" },
        { 824, "element 6: scale marks" }, { 867, "payload" },
        { 983, "element 7: scale marks" }, { 1026, "payload" },
        { 1142, "element 8: scale background" }, { 1197, "payload" },
        { 1337, "element 9: background" }, { 1368, "payload" },
        { 1476, "end marker" }, { 1480, "trailer" },
    };
    EXPECT_EQ(trace.sections, expected);
    EXPECT_GT(trace.fields, 200u);
}

// The trailer digests the control layer's payload: FNV-1a 128 of its 56 bytes, low byte first.
// The expected value was computed apart from this code, from the bytes of the full dials' layer.
TEST(GaugeStream, TrailerIsTheFnv1a128DigestOfTheControlLayer)
{
    const std::array<uint8_t, 16> fullDial { 0x79, 0x33, 0xed, 0x76, 0x3f, 0x17, 0x92, 0xec,
                                             0xf1, 0x85, 0xec, 0x34, 0xfc, 0x1b, 0xbb, 0x44 };
    EXPECT_EQ(stateTrailer(testLook(0)), fullDial);

    GaugeState noLayer;
    const std::array<uint8_t, 16> offsetBasis { 0x8d, 0xc5, 0x95, 0x62, 0x75, 0x21, 0xb8, 0x62,
                                                0x42, 0x01, 0xbb, 0x07, 0x2e, 0x27, 0x62, 0x6c };
    EXPECT_EQ(stateTrailer(noLayer), offsetBasis);
}

TEST(GaugeStream, FullDialsShareOneTrailerAndTheOthersEachHaveTheirOwn)
{
    std::set<std::array<uint8_t, 16>> others;
    const auto fullTrailer = testLook(0).trailer;
    for (int i = 0; i < kLookCount; ++i) {
        const auto trailer = testLook(i).trailer;
        if (isRoundDial(i))
            EXPECT_EQ(trailer, fullTrailer) << i;
        else
            EXPECT_TRUE(others.insert(trailer).second) << "trailer of gauge " << i << " repeats";
    }
    EXPECT_EQ(others.size(), 10u);
    EXPECT_FALSE(others.contains(fullTrailer));
}

TEST(GaugeStream, NeedleIsFoundByInstanceNameOnlyInTheNeedle)
{
    GaugeState state = readGaugeState(panelStream(17)).value();
    const Element* needle = state.findByInstanceName("Needle1");
    ASSERT_NE(needle, nullptr);
    EXPECT_EQ(needle->kind, kKindNeedle);
    EXPECT_EQ(needle, state.findByKind(kKindNeedle));
    int holders = 0;
    for (const Element& e : state.elements)
        holders += e.instanceName == "Needle1";
    EXPECT_EQ(holders, 1);

    EXPECT_EQ(state.findByInstanceName("Needle"), nullptr);   // the name, not the instance name
    EXPECT_EQ(state.findByInstanceName("Needle2"), nullptr);
    EXPECT_EQ(state.findByInstanceName("圆表刻度2")->kind, kKindMarks);
    EXPECT_EQ(state.findByKind(kKindBackground), nullptr);    // a quarter dial has the second form
    EXPECT_EQ(state.findByKind(kKindBackgroundAlt), &state.elements.back());

    state.findByInstanceName("Needle1")->instanceName = "Other";
    EXPECT_EQ(state.findByInstanceName("Needle1"), nullptr);
}

// Cutting the stream anywhere is refused. Refused also when the length field is made to agree with
// the cut, so that the reader has to meet the missing bytes in the element list itself.
TEST(GaugeStream, TruncationAtEveryLengthIsRefused)
{
    const auto whole = panelStream(5);
    for (size_t size = 0; size < whole.size(); ++size) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const auto asCut = readGaugeState(cut);
        ASSERT_FALSE(asCut.ok()) << size;
        EXPECT_LE(asCut.error().offset, size);

        if (size < kLengthCountsFrom)
            continue;
        binfmt::Writer(cut).patchU32(kLengthFieldOffset, static_cast<uint32_t>(size - kLengthCountsFrom));
        const auto withLength = readGaugeState(cut);
        ASSERT_FALSE(withLength.ok()) << size;
        EXPECT_LE(withLength.error().offset, size) << withLength.error().message;
        EXPECT_EQ(withLength.error().message.find("length"), std::string::npos) << withLength.error().message;
    }
}

namespace {

// A damaged stream and what the reader must say about it.
struct Damage {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    std::string reason;   // a part of the message
    size_t offset;
};

std::vector<uint8_t> patched(size_t at, uint32_t value)
{
    auto bytes = panelStream(0);
    binfmt::Writer(bytes).patchU32(at, value);
    return bytes;
}

// The stream cut to size, with its length field made to agree.
std::vector<uint8_t> cutTo(size_t size)
{
    auto bytes = panelStream(0);
    bytes.resize(size);
    binfmt::Writer(bytes).patchU32(kLengthFieldOffset, static_cast<uint32_t>(size - kLengthCountsFrom));
    return bytes;
}

// A stream written from a changed state, sealed so that only the change is wrong.
std::vector<uint8_t> fromState(const std::function<void(GaugeState&)>& change)
{
    GaugeState state = testLook(0);
    change(state);
    sealGaugeState(state);
    return writeGaugeState(state);
}

std::ostream& operator<<(std::ostream& out, const Damage& d)
{
    return out << d.name;
}

class Refusal : public testing::TestWithParam<Damage> {};

} // namespace

TEST_P(Refusal, NamesTheRuleBrokenAndWhere)
{
    const Damage& damage = GetParam();
    const auto result = readGaugeState(damage.make());
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(damage.reason), std::string::npos) << result.error().message;
    EXPECT_EQ(result.error().message.rfind("gauge state: ", 0), 0u) << result.error().message;
    EXPECT_NE(result.error().message.find("at offset " + std::to_string(damage.offset)), std::string::npos)
        << result.error().message;
    EXPECT_EQ(result.error().offset, damage.offset);
}

// Offsets in the first panel stream: the needle at 213 (name at 229, instance name at 236, payload
// at 244), the scale labels' font name at 769, the end marker at 1476 and the trailer at 1480.
INSTANTIATE_TEST_SUITE_P(
    DamagedStreams, Refusal,
    testing::Values(
        Damage { "another_version", [] { return patched(0, 0x00020000); }, "format version 131072 is not 65536", 0 },
        Damage { "length_one_short", [] { return patched(24, 1467); }, "length 1467 is not the 1468 bytes", 24 },
        Damage { "length_huge", [] { return patched(24, 0xFFFFFFFF); }, "length 4294967295", 24 },
        Damage { "signature_letter", [] { auto b = panelStream(0); b[40] = 'x'; return b; }, "another signature", 28 },
        Damage { "signature_without_nul", [] { auto b = panelStream(0); b[77] = '1'; return b; }, "another signature", 28 },
        Damage { "unknown_kind", [] { auto b = patched(213, 1600); binfmt::Writer(b).patchU32(217, 1600); return b; },
                 "unknown element kind 1600", 213 },
        Damage { "kind_again_differs", [] { return patched(217, 1507); }, "repeated kind 1507 is not kind 1515", 217 },
        Damage { "layout_version", [] { return patched(221, 2); }, "layout version 2 does not fit kind 1515", 221 },
        Damage { "category", [] { return patched(225, 2001); }, "category 2001 does not fit kind 1515", 225 },
        Damage { "name_without_nul", [] { return cutTo(233); }, "name not ended by NUL", 229 },
        Damage { "instance_name_without_nul", [] { return cutTo(241); }, "instanceName not ended by NUL", 236 },
        Damage { "short_payload", [] { return cutTo(300); }, "short payload: needle needs 128 bytes, 56 left", 244 },
        Damage { "font_name_without_nul", [] { return cutTo(773); }, "text.font not ended by NUL", 769 },
        Damage { "labels_short_after_font", [] { return cutTo(800); }, "short payload: scale labels", 745 },
        Damage { "no_end_marker", [] { return cutTo(1476); }, "no end marker", 1476 },
        Damage { "end_marker_replaced", [] { return patched(1476, 1998); }, "unknown element kind 1998", 1476 },
        Damage { "no_trailer", [] { return cutTo(1490); }, "stream ends inside trailer", 1480 },
        Damage { "byte_after_trailer", [] { auto b = panelStream(0); b.push_back(0); binfmt::Writer(b).patchU32(24, 1469); return b; },
                 "1 bytes after the trailer", 1496 },
        Damage { "trailer_changed", [] { auto b = panelStream(0); b[1495] ^= 1; return b; },
                 "trailer does not match the control layer", 1480 },
        Damage { "layer_changed_under_its_trailer", [] { auto b = panelStream(0); b[160] ^= 0x40; return b; },
                 "trailer does not match the control layer", 1480 },
        Damage { "root_not_first", [] { return fromState([](GaugeState& s) { std::swap(s.elements[0], s.elements[1]); }); },
                 "first element is not the root", 86 },
        Damage { "second_root", [] { return fromState([](GaugeState& s) { s.elements.insert(s.elements.begin() + 2, s.elements[0]); }); },
                 "a second root", 213 },
        Damage { "drawn_before_layer", [] { return fromState([](GaugeState& s) { s.elements.erase(s.elements.begin() + 1); }); },
                 "drawn element before any control layer", 120 },
        Damage { "no_layer", [] { return fromState([](GaugeState& s) { s.elements.resize(1); }); },
                 "no control layer before the end marker", 120 },
        Damage { "instance_name_twice", [] { return fromState([](GaugeState& s) { s.elements[3].instanceName = "Needle1"; }); },
                 "instance name \"Needle1\" used twice", 392 }),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A second control layer is allowed after the first; the trailer covers the first.
TEST(GaugeStream, SecondLayerIsReadAndTheTrailerCoversTheFirst)
{
    GaugeState state = testLook(0);
    Element second = state.elements[1];
    second.instanceName = "控制层2";
    std::get<LayerPayload>(second.payload).sweep = 90;
    state.elements.push_back(second);
    sealGaugeState(state);
    EXPECT_EQ(state.trailer, testLook(0).trailer);
    const auto read = readGaugeState(writeGaugeState(state));
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value(), state);
}

TEST(GaugeStream, WriterPadsTheSignatureToItsField)
{
    GaugeState state = testLook(0);
    state.signature = "SHORT";
    const auto bytes = writeGaugeState(state);
    EXPECT_EQ(bytes.size(), kLookStreamSize);
    EXPECT_EQ(bytes[kSignatureOffset + 5], 0);
    EXPECT_EQ(bytes[kSignatureOffset + kSignatureSize - 1], 0);
    EXPECT_NE(readGaugeState(bytes).error().message.find("another signature"), std::string::npos);
}

TEST(GaugeStream, KindNamesForTheDump)
{
    EXPECT_EQ(kindName(kKindNeedle), "needle");
    EXPECT_EQ(kindName(kKindBackgroundAlt), "background, second form");
    EXPECT_EQ(kindName(kEndMarker), "unknown");
}
