// The twenty-four looks, as they come out of the panel's resource, held against the looks table
// written out here once more, field by field and byte by byte.

#include "res/looks/PanelDlgInit.h"
#include "res/looks/PanelLooks.h"

#include "binfmt/DlgInit.h"
#include "binfmt/Reader.h"
#include "gaugectl/format/GaugeStream.h"

#include <gtest/gtest.h>

#include <set>

using namespace gaugectl::format;
using namespace res::looks;
using binfmt::f32At;
using binfmt::f64At;
using binfmt::u32At;

namespace {

// Holds the panel looks and the resource written from them against a second, hand-kept table. Row
// i of that table stands for gauge i in every test. The first test compares it with the look
// accessors. The others take their streams from resourceStreams, which writes the resource and
// parses it back into one byte vector per record: one test decodes them into states, one reads
// fixed offsets, and one compares each stream with that of gauge 0.
struct ExpectedLook {
    uint16_t id;
    GaugeFamily family;
    float left, top, width, height;
    double start, sweep;
    uint32_t style;
};

constexpr GaugeFamily F = GaugeFamily::Full;
constexpr GaugeFamily Q = GaugeFamily::Quarter;
constexpr GaugeFamily A = GaugeFamily::Arc;

// Rows are found by position, so row i must carry control id 1000 + i; row 9, for example, is
// 1009, the first quarter dial. A row added or moved has to keep that order.
const ExpectedLook kExpected[kPanelGaugeCount] = {
    { 1000, F, 3, 3, 94, 94, 30, 300, 0 },          { 1001, F, 3, 3, 94, 94, 30, 300, 1 },
    { 1002, F, 3, 3, 94, 94, 30, 300, 17 },         { 1003, F, 3, 3, 94, 94, 30, 300, 2 },
    { 1004, F, 3, 3, 94, 94, 30, 300, 3 },          { 1005, F, 3, 3, 94, 94, 30, 300, 4 },
    { 1006, F, 3, 3, 94, 94, 30, 300, 5 },          { 1007, F, 3, 3, 94, 94, 30, 300, 18 },
    { 1008, F, 3, 3, 94, 94, 30, 300, 18 },         { 1009, Q, 10, 10, 120, 120, 90, 90, 3 },
    { 1010, F, 3, 3, 94, 94, 30, 300, 7 },          { 1011, F, 3, 3, 94, 94, 30, 300, 8 },
    { 1012, F, 3, 3, 94, 94, 30, 300, 19 },         { 1013, F, 3, 3, 94, 94, 30, 300, 9 },
    { 1014, Q, 10, -28, 120, 120, 0, 90, 3 },       { 1015, F, 3, 3, 94, 94, 30, 300, 3 },
    { 1016, Q, -28, 10, 120, 120, 180, 90, 3 },     { 1017, Q, -28, -28, 120, 120, 270, 90, 3 },
    { 1018, A, 2, 2, 96, 96, 90, 180, 3 },          { 1019, A, 2, 2, 96, 96, 90, 160, 3 },
    { 1020, A, 2, 2, 96, 96, 110, 160, 3 },         { 1021, A, 2, 2, 96, 96, 130, 160, 3 },
    { 1022, A, 2, 2, 96, 96, 150, 160, 3 },         { 1023, A, 2, 2, 96, 96, 170, 160, 3 },
};

// Stream offsets of the fields that differ between gauges.
constexpr size_t kLayerPayload = 157;
// A payload follows its element's 16 fixed bytes and two NUL-terminated names. The needle element
// starts at 213, and "Needle" and "Needle1" take 7 + 8 bytes, so the payload is at 213 + 16 + 15 =
// 244. Renaming an element moves all the offsets after it.
constexpr size_t kNeedlePayload = 244;
constexpr size_t kCapPayload = 397;
constexpr size_t kLabelsPayload = 745;
// The font name lies 24 bytes into the payload and "Tahoma" with its NUL takes 7, which gives the
// 31. Four more bytes come before the text size, so it is at 745 + 35 = 780.
constexpr size_t kLabelsTextSize = kLabelsPayload + 31 + 4;
constexpr size_t kBackground = 1337;
constexpr size_t kBackgroundPayload = 1368;
// The 16 bytes that follow the four-byte end marker at 1476.
constexpr size_t kTrailer = 1480;

// The resource as the control container sees it: each record's stream.
std::vector<std::vector<uint8_t>> resourceStreams()
{
    // Static because the parsed records refer to these bytes rather than owning them. The streams
    // returned are copies, so callers may keep them.
    static const std::vector<uint8_t> resource = writePanelDlgInit();
    const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(resource);
    std::vector<std::vector<uint8_t>> streams;
    for (const binfmt::DlgInitRecord& record : parsed.records) {
        const auto stream = binfmt::oleControlStream(record.data).value();
        streams.emplace_back(stream.begin(), stream.end());
    }
    return streams;
}

// Looks an element up by its instance name and returns a reference to its payload, so the state
// has to outlive the result. If the element holds another payload type, std::get throws and the
// test fails.
template <typename P>
const P& payloadOf(const GaugeState& state, const std::string& instance)
{
    const Element* element = state.findByInstanceName(instance);
    EXPECT_NE(element, nullptr) << instance;
    return std::get<P>(element->payload);
}

} // namespace

TEST(PanelLooks, TableMatchesTheLooks)
{
    for (int i = 0; i < kPanelGaugeCount; ++i) {
        const PanelLook& look = panelGaugeLook(i);
        const ExpectedLook& e = kExpected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(look.controlId, e.id);
        EXPECT_EQ(look.controlId, kPanelFirstControlId + i);
        EXPECT_EQ(look.family, e.family);
        EXPECT_EQ(panelGaugeFamily(i), e.family);
        EXPECT_EQ(look.startAngle, e.start);
        EXPECT_EQ(look.sweep, e.sweep);
        EXPECT_EQ(look.styleIndex, e.style);
    }
    // Compares addresses, not values: both accessors must hand out the same table entry, not equal
    // copies.
    EXPECT_EQ(&panelGaugeLooks()[9], &panelGaugeLook(9));
}

TEST(PanelLooks, PerGaugeAndFamilyFieldsReadFromTheResource)
{
    const auto streams = resourceStreams();
    // The loop indexes the streams by gauge, so a resource that parsed into too few records has to
    // stop the test here.
    ASSERT_EQ(streams.size(), static_cast<size_t>(kPanelGaugeCount));
    for (int i = 0; i < kPanelGaugeCount; ++i) {
        const ExpectedLook& e = kExpected[i];
        SCOPED_TRACE(e.id);
        const auto read = readGaugeState(streams[i]);
        ASSERT_TRUE(read.ok()) << read.error().message;
        const GaugeState& s = read.value();
        // Whole-state equality covers the round trip through writer, container and reader. The
        // checks after it tie single fields to the expected table, which a mistake in
        // panelGaugeState itself would not match.
        EXPECT_EQ(s, panelGaugeState(i));
        const bool full = e.family == GaugeFamily::Full;

        const auto& layer = payloadOf<LayerPayload>(s, "控制层1");
        EXPECT_EQ(layer.left, e.left);
        EXPECT_EQ(layer.top, e.top);
        EXPECT_EQ(layer.width, e.width);
        EXPECT_EQ(layer.height, e.height);
        EXPECT_EQ(layer.startAngle, e.start);
        EXPECT_EQ(layer.sweep, e.sweep);
        EXPECT_EQ(layer.minimum, 0.0);
        EXPECT_EQ(layer.maximum, 100.0);
        EXPECT_EQ(layer.majorCount, full ? 11u : 6u);
        EXPECT_EQ(layer.word52, 2u);

        const auto& needle = payloadOf<PointerPayload>(s, "Needle1");
        EXPECT_EQ(needle.width, 4.7);
        EXPECT_EQ(needle.length, full ? 54.1 : 48.0);
        EXPECT_EQ(needle.tipLength, full ? 39.3 : 36.0);
        EXPECT_EQ(payloadOf<PointerPayload>(s, "Cap1").width, full ? 13.6 : 9.0);
        EXPECT_EQ(payloadOf<LabelsPayload>(s, "圆表刻度文字1").textSize, full ? 7.0 : 5.0);

        // The background is the last element of each stream, and its kind depends on the family:
        // 1508 for full dials, 1509 for quarter and arc dials. The kind is stored twice in a row,
        // and both copies must agree.
        const Element& background = s.elements.back();
        EXPECT_EQ(background.instanceName, "背景1");
        EXPECT_EQ(background.kind, full ? 1508u : 1509u);
        EXPECT_EQ(background.kindAgain, background.kind);
        const auto& face = std::get<BackgroundPayload>(background.payload);
        EXPECT_EQ(face.face.accent, full ? 0xFFFFD8F0u : 100u);
        EXPECT_EQ(face.face.style, e.style);
        EXPECT_EQ(face.rimWidth, full ? 3.6 : 3.2);
    }
}

// The same fields at their absolute places in each stream, as bytes.
TEST(PanelLooks, PerGaugeFieldsAtTheirOffsets)
{
    // These reads bypass readGaugeState, so a layout mistake made alike in the writer and the
    // reader, which would cancel out in a round trip, still shows up here.
    const auto streams = resourceStreams();
    for (int i = 0; i < kPanelGaugeCount; ++i) {
        const ExpectedLook& e = kExpected[i];
        const std::span<const uint8_t> b = streams[i];
        SCOPED_TRACE(e.id);
        const bool full = e.family == GaugeFamily::Full;
        EXPECT_EQ(f32At(b, kLayerPayload + 0), e.left);
        EXPECT_EQ(f32At(b, kLayerPayload + 4), e.top);
        EXPECT_EQ(f32At(b, kLayerPayload + 8), e.width);
        EXPECT_EQ(f32At(b, kLayerPayload + 12), e.height);
        EXPECT_EQ(f64At(b, kLayerPayload + 16), e.start);
        EXPECT_EQ(f64At(b, kLayerPayload + 24), e.sweep);
        EXPECT_EQ(u32At(b, kLayerPayload + 48), full ? 11u : 6u);
        EXPECT_EQ(f64At(b, kNeedlePayload + 112), full ? 54.1 : 48.0);
        EXPECT_EQ(f64At(b, kNeedlePayload + 120), full ? 39.3 : 36.0);
        EXPECT_EQ(f64At(b, kCapPayload + 104), full ? 13.6 : 9.0);
        EXPECT_EQ(f64At(b, kLabelsTextSize), full ? 7.0 : 5.0);
        EXPECT_EQ(u32At(b, kBackground), full ? 1508u : 1509u);
        EXPECT_EQ(u32At(b, kBackground + 4), full ? 1508u : 1509u);
        EXPECT_EQ(u32At(b, kBackgroundPayload + 56), full ? 0xFFFFD8F0u : 100u);
        EXPECT_EQ(u32At(b, kBackgroundPayload + 60), e.style);
        EXPECT_EQ(f64At(b, kBackgroundPayload + 92), full ? 3.6 : 3.2);
    }
}

// Every byte that the family and per-gauge fields do not name is the same in all twenty-four
// streams; among the full dials only the style index differs.
TEST(PanelLooks, BytesOutsideTheNamedFieldsAreShared)
{
    std::set<size_t> named;
    const auto name = [&](size_t from, size_t size) {
        for (size_t at = from; at < from + size; ++at)
            named.insert(at);
    };
    // Covers the layer payload from 157 up to 213, where the needle element begins.
    name(kLayerPayload, 56);
    name(kNeedlePayload + 112, 16);
    name(kCapPayload + 104, 8);
    name(kLabelsTextSize, 8);
    name(kBackground, 8);
    name(kBackgroundPayload + 56, 8);
    name(kBackgroundPayload + 92, 8);
    name(kTrailer, 16);

    const auto streams = resourceStreams();
    // Gauge 0 is the reference and is itself a full dial. That is why another full dial may differ
    // from it in the style index alone, while quarter and arc dials may differ in all the named
    // ranges.
    for (int i = 1; i < kPanelGaugeCount; ++i) {
        const bool full = kExpected[i].family == GaugeFamily::Full;
        for (size_t at = 0; at < kPanelStreamSize; ++at) {
            // The style index takes bytes 1428 to 1431. Gauge 1001 may differ from gauge 1000
            // there but not at 157, where quarter dial 1009 may.
            const bool styleIndex = at >= kBackgroundPayload + 60 && at < kBackgroundPayload + 64;
            const bool mayDiffer = full ? styleIndex : named.contains(at);
            if (!mayDiffer) {
                ASSERT_EQ(streams[i][at], streams[0][at]) << "gauge " << kExpected[i].id << ", byte " << at;
            }
        }
    }
}
