// The control-initialisation resource: its record layout, the place of every element in each
// stream, and a few fields checked byte by byte at their absolute offsets.

#include "res/looks/PanelDlgInit.h"
#include "res/looks/PanelLooks.h"

#include "binfmt/DlgInit.h"
#include "binfmt/Reader.h"
#include "gaugectl/format/GaugeStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gaugectl::format;
using namespace res::looks;
using binfmt::f32At;
using binfmt::u16At;
using binfmt::u32At;

namespace {

constexpr size_t kRecordSize = 1508;
constexpr size_t kStreamInRecord = 12;   // record header and leading count

const std::vector<uint8_t>& panelResource()
{
    static const std::vector<uint8_t> resource = writePanelDlgInit();
    return resource;
}

std::span<const uint8_t> streamOfRecord(int n)
{
    return std::span<const uint8_t>(panelResource()).subspan(kRecordSize * n + kStreamInRecord, kPanelStreamSize);
}

bool bytesAt(std::span<const uint8_t> b, size_t at, std::initializer_list<uint8_t> expected)
{
    return std::equal(expected.begin(), expected.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

TEST(PanelDlgInit, PanelResourceRecordLayout)
{
    const auto& r = panelResource();
    ASSERT_EQ(r.size(), 36194u);
    for (int n = 0; n < kPanelGaugeCount; ++n) {
        const size_t at = kRecordSize * n;
        SCOPED_TRACE(n);
        EXPECT_EQ(u16At(r, at), 1000 + n);
        EXPECT_EQ(u16At(r, at + 2), 886);
        EXPECT_EQ(u32At(r, at + 4), 1500u);
        EXPECT_EQ(u32At(r, at + 8), 0u);                         // leading count
        EXPECT_EQ(u32At(r, at + kStreamInRecord), 65536u);       // the stream begins at data offset 4
    }
    EXPECT_EQ(u16At(r, 36192), 0);

    const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(r);
    ASSERT_TRUE(parsed.ok()) << parsed.error->message;
    ASSERT_EQ(parsed.records.size(), 24u);
    for (int n = 0; n < kPanelGaugeCount; ++n) {
        EXPECT_EQ(parsed.records[n].offset, kRecordSize * n);
        const auto stream = binfmt::oleControlStream(parsed.records[n].data).value();
        ASSERT_EQ(stream.size(), kPanelStreamSize);
        EXPECT_EQ(stream.data(), streamOfRecord(n).data());
        EXPECT_TRUE(readGaugeState(stream).ok());
    }
}

TEST(PanelDlgInit, EveryElementAtItsPositionInEveryStream)
{
    const std::pair<size_t, uint32_t> positions[] = {
        { 86, kKindRoot }, { 120, kKindLayer }, { 213, kKindNeedle }, { 372, kKindCap },
        { 509, kKindRange }, { 690, kKindLabels }, { 824, kKindMarks }, { 983, kKindMarks },
        { 1142, kKindScaleBackground }, { 1337, 0 }, { 1476, kEndMarker },
    };
    for (int n = 0; n < kPanelGaugeCount; ++n) {
        const auto s = streamOfRecord(n);
        const uint32_t background = isFullDial(panelGaugeFamily(n)) ? kKindBackground : kKindBackgroundAlt;
        for (const auto& [at, kind] : positions) {
            const uint32_t expected = kind ? kind : background;
            EXPECT_EQ(u32At(s, at), expected) << "record " << n << ", offset " << at;
            if (kind != kEndMarker) {
                EXPECT_EQ(u32At(s, at + 4), expected) << "record " << n << ", offset " << at + 4;
            }
        }
    }
}

// Header fields, names and values at odd offsets, as bytes in the first and the last stream.
TEST(PanelDlgInit, FieldsAtTheirAbsoluteOffsets)
{
    for (const int n : { 0, 23 }) {
        const auto s = streamOfRecord(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(u32At(s, 0), 65536u);
        EXPECT_EQ(u32At(s, 4), 3493u);
        EXPECT_EQ(u32At(s, 8), 3360u);
        EXPECT_EQ(u32At(s, 12), 0u);
        EXPECT_EQ(u32At(s, 16), 100u);
        EXPECT_EQ(u32At(s, 20), 100u);
        EXPECT_EQ(u32At(s, 24), 1468u);
        EXPECT_EQ(std::memcmp(s.data() + 28, "VORANDEL_FILE_STATE_STREAM_SIGNATURE_TAG_19990101", 50), 0);
        EXPECT_EQ(u32At(s, 78), 1u);
        EXPECT_EQ(u32At(s, 82), 1u);

        // The root: category, then two NULs for its empty names, then 0, 0, 132, 127 as floats.
        EXPECT_EQ(u32At(s, 98), 2002u);
        EXPECT_TRUE(bytesAt(s, 102, { 0, 0 }));
        EXPECT_EQ(f32At(s, 112), 132.0f);
        EXPECT_EQ(f32At(s, 116), 127.0f);
        // "控制层" and "控制层1" in UTF-8, three bytes a character.
        EXPECT_TRUE(bytesAt(s, 136, { 0xE6, 0x8E, 0xA7, 0xE5, 0x88, 0xB6, 0xE5, 0xB1, 0x82, 0x00 }));
        EXPECT_TRUE(bytesAt(s, 146, { 0xE6, 0x8E, 0xA7, 0xE5, 0x88, 0xB6, 0xE5, 0xB1, 0x82, '1', 0x00 }));
        EXPECT_TRUE(bytesAt(s, 229, { 'N', 'e', 'e', 'd', 'l', 'e', 0, 'N', 'e', 'e', 'd', 'l', 'e', '1', 0 }));
        // The needle's line width 0.1 as the nearest float, its colour with blue first, 4.7 as a double.
        EXPECT_TRUE(bytesAt(s, 244 + 28, { 0xCD, 0xCC, 0xCC, 0x3D }));
        EXPECT_TRUE(bytesAt(s, 244 + 48, { 0xF3, 0x9F, 0x61, 0xFF }));
        EXPECT_TRUE(bytesAt(s, 244 + 104, { 0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x12, 0x40 }));
        // The cap's payload starts at the odd offset 397: sixteen zeros, then 5.
        EXPECT_TRUE(bytesAt(s, 397, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0 }));
        // The scale labels' payload starts at 745; its font name at 769, F at 776.
        EXPECT_EQ(u32At(s, 745 + 16), 5u);
        EXPECT_TRUE(bytesAt(s, 769, { 'T', 'a', 'h', 'o', 'm', 'a', 0 }));
        EXPECT_TRUE(bytesAt(s, 776, { 0x68, 0x3A, 0x19, 0xFF }));
        EXPECT_TRUE(bytesAt(s, 776 + 16, { 0x33, 0x33, 0x33, 0x33, 0x33, 0xB3, 0x42, 0x40 }));
        EXPECT_TRUE(bytesAt(s, 1368 + 100, { 0x00, 0x00, 0x00, 0x40, 0x33, 0x33, 0xD3, 0x3F }));
        EXPECT_EQ(u32At(s, 1476), 1999u);
    }
}
