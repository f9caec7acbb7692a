// The control-initialisation resource: what the writer writes the walker reads back, and a
// damaged resource is refused with the rule it broke and where.

#include "binfmt/DlgInit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace binfmt;

namespace {

const std::vector<uint8_t> kStream { 1, 2, 3 };

// The first record takes 8 header bytes and 7 of data (a 4-byte zero count, then the 3 stream
// bytes), the second 8 and 3, which with the terminator makes 28 bytes. The byte positions in the
// Damage cases depend on these sizes.
std::vector<uint8_t> twoRecords()
{
    const std::vector<DlgInitEntry> entries {
        { 7, kDlgInitOleControl, oleControlRecordData(kStream) },
        { 9, 0x0403, { 'a', 'b', 0 } },
    };
    return writeDlgInit(entries);
}

} // namespace

// Sends three entries through the writer and the walker, the last with no data, since a zero
// length is a valid record. The parsed spans point into the written bytes, which therefore stay in
// a local.
TEST(DlgInit, WrittenRecordsReadBack)
{
    const std::vector<DlgInitEntry> entries {
        { 7, kDlgInitOleControl, oleControlRecordData(kStream) },
        { 9, 0x0403, { 'a', 'b', 0 } },
        { 11, 0x0403, {} },
    };
    const auto bytes = writeDlgInit(entries);
    EXPECT_EQ(bytes.size(), 8 + 7 + 8 + 3 + 8 + 0 + 2u);
    const DlgInitParse parsed = parseDlgInit(bytes);
    ASSERT_TRUE(parsed.ok()) << parsed.error->message;
    ASSERT_EQ(parsed.records.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(parsed.records[i].controlId, entries[i].controlId);
        EXPECT_EQ(parsed.records[i].message, entries[i].message);
        EXPECT_TRUE(std::ranges::equal(parsed.records[i].data, entries[i].data));
    }
    // The second record starts after the first one's 8 header and 7 data bytes.
    EXPECT_EQ(parsed.records[1].offset, 15u);
    const auto back = oleControlStream(parsed.records[0].data);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_TRUE(std::ranges::equal(back.value(), kStream));

    EXPECT_EQ(writeDlgInit({}), (std::vector<uint8_t> { 0, 0 }));
    EXPECT_TRUE(parseDlgInit(writeDlgInit({})).records.empty());
}

// One way to spoil the bytes of twoRecords() and the refusal expected for it. The damage edits the
// vector in place; the rule is matched as a part of the message, so it may leave out numbers;
// recordsRead counts the records kept from before the error.
struct DlgInitDamage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* rule;
    size_t offset;
    size_t recordsRead;
};

class DlgInitRefuses : public testing::TestWithParam<DlgInitDamage> {};

TEST_P(DlgInitRefuses, WithTheRuleAndTheOffset)
{
    auto bytes = twoRecords();   // records at 0 and 15, terminator at 26
    GetParam().damage(bytes);
    const DlgInitParse parsed = parseDlgInit(bytes);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error->message.find(GetParam().rule), std::string::npos) << parsed.error->message;
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // message's prefix.
    EXPECT_EQ(parsed.error->message.rfind("control data: ", 0), 0u) << parsed.error->message;
    EXPECT_EQ(parsed.error->offset, GetParam().offset);
    EXPECT_EQ(parsed.records.size(), GetParam().recordsRead);
}

// Byte 19 is the low byte of the second record's length (15 + 4), which turns 3 into 255. Byte 7
// is the high byte of the first one's, which turns 7 into 0xFF000007. Cut to 20 bytes, the second
// record has 3 left after its id, fewer than the 6 its header still needs.
INSTANTIATE_TEST_SUITE_P(Damage, DlgInitRefuses,
    testing::Values(
        DlgInitDamage { "empty", [](auto& b) { b.clear(); }, "no terminating zero", 0, 0 },
        DlgInitDamage { "no_terminator", [](auto& b) { b.resize(26); }, "no terminating zero", 26, 2 },
        DlgInitDamage { "half_terminator", [](auto& b) { b.resize(27); }, "no terminating zero", 26, 2 },
        DlgInitDamage { "bytes_after", [](auto& b) { b.push_back(0); b.push_back(0); }, "2 bytes after the terminator", 28, 2 },
        DlgInitDamage { "header_cut", [](auto& b) { b.resize(20); }, "record header cut short", 15, 1 },
        DlgInitDamage { "length_past_end", [](auto& b) { b[19] = 0xFF; }, "record claims 255 bytes, past the end", 15, 1 },
        DlgInitDamage { "huge_length", [](auto& b) { b[7] = 0xFF; }, "past the end", 0, 0 }),
    [](const testing::TestParamInfo<DlgInitDamage>& info) { return std::string(info.param.name); });

TEST(DlgInit, OleControlStreamPassesOverTheLeadingCharacters)
{
    // A count of 2: four bytes of characters, then the stream.
    const std::vector<uint8_t> data { 2, 0, 0, 0, 'x', 0, 'y', 0, 7, 8 };
    const auto stream = oleControlStream(data);
    ASSERT_TRUE(stream.ok());
    // Comparing addresses shows that the stream is a view into the data and not a copy: 4 count
    // bytes and 4 of characters come before it.
    EXPECT_EQ(stream.value().data(), data.data() + 8);
    EXPECT_EQ(stream.value().size(), 2u);

    // A count of 3 asks for 6 bytes where 2 are left. The temporary vector is gone after this
    // statement, so only the error, which owns its message, may be used afterwards.
    const auto pastData = oleControlStream(std::vector<uint8_t> { 3, 0, 0, 0, 'x', 0 });
    ASSERT_FALSE(pastData.ok());
    EXPECT_NE(pastData.error().message.find("leading characters run past the data"), std::string::npos);
    // A count whose characters would overflow 32 bits of size is refused, not wrapped.
    ASSERT_FALSE(oleControlStream(std::vector<uint8_t> { 0xFF, 0xFF, 0xFF, 0xFF }).ok());
    const auto noCount = oleControlStream(std::vector<uint8_t> { 0, 0 });
    ASSERT_FALSE(noCount.ok());
    // A failed read does not move the reader, so the offset is where the count begins.
    EXPECT_EQ(noCount.error().offset, 0u);
}
