// The bounded little-endian reader and its writer: fields read back as written, byte order fixed
// whatever the host's, and a read past a bound refused with the rule and the offset.

#include "binfmt/Reader.h"
#include "binfmt/Writer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace binfmt;

TEST(Reader, ReadsWhatTheWriterWrote)
{
    std::vector<uint8_t> bytes;
    Writer out(bytes);
    out.u8(0xAB);
    out.u16(0x1234);
    out.u32(0xDEADBEEF);
    out.u64(0x0102030405060708ULL);
    out.i32(-5);
    out.f32(0.1f);
    out.f64(4.7);
    out.bytes(std::vector<uint8_t> { 'h', 'i', 0 });
    out.padTo(4);
    EXPECT_EQ(bytes.size() % 4, 0u);

    Reader in(bytes);
    EXPECT_EQ(in.u8(), 0xAB);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.u32(), 0xDEADBEEFu);
    EXPECT_EQ(in.u64(), 0x0102030405060708ULL);
    EXPECT_EQ(in.i32(), -5);
    EXPECT_EQ(in.f32(), 0.1f);
    EXPECT_EQ(in.f64(), 4.7);
    const auto text = in.untilNul("text");
    EXPECT_EQ(std::string(text.begin(), text.end()), "hi");
    in.skip(in.remaining());
    EXPECT_TRUE(in.atEnd());
    EXPECT_FALSE(in.failed());
}

// The order of the bytes is the format's, not the host's: least significant first.
TEST(Reader, FieldsAreLittleEndianOnEveryHost)
{
    std::vector<uint8_t> bytes;
    Writer out(bytes);
    out.u32(0x11223344);
    out.f64(1.0);   // 0x3FF0000000000000
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }));
    EXPECT_EQ(u32At(bytes, 0), 0x11223344u);
    EXPECT_EQ(u16At(bytes, 1), 0x2233);
    EXPECT_EQ(f64At(bytes, 4), 1.0);
    EXPECT_NE(f32At(bytes, 8), std::nullopt);   // ends exactly at the end
    EXPECT_EQ(f64At(bytes, 5), std::nullopt);
    EXPECT_EQ(u32At(bytes, 13), std::nullopt);
}

TEST(Reader, ReadPastTheEndFailsOnceAndSticks)
{
    const std::vector<uint8_t> bytes { 1, 0, 2 };
    Reader in(bytes, "test format");
    EXPECT_EQ(in.u16("first"), 1);
    EXPECT_EQ(in.u32("second"), 0u);
    ASSERT_TRUE(in.failed());
    EXPECT_EQ(in.error().message, "test format: stream ends inside second at offset 2");
    EXPECT_EQ(in.error().offset, 2u);
    // Later reads change nothing, even those that would fit.
    EXPECT_EQ(in.u8("third"), 0);
    EXPECT_EQ(in.position(), 2u);
    in.fail("another rule", 0);
    EXPECT_EQ(in.error().offset, 2u);
}

TEST(Reader, SubReaderIsBoundedByItsLengthAndKeepsTheOffsets)
{
    const std::vector<uint8_t> bytes { 9, 9, 1, 2, 3, 4, 5, 6 };
    Reader in(bytes, "fmt");
    in.skip(2);
    Reader part = in.sub(3, "part");
    EXPECT_EQ(in.position(), 5u);
    EXPECT_EQ(part.position(), 2u);
    EXPECT_EQ(part.u16(), 0x0201);
    EXPECT_EQ(part.u16("tail"), 0);   // one byte of the part left; the bytes after it are not the part's
    ASSERT_TRUE(part.failed());
    EXPECT_EQ(part.error().offset, 4u);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.u16(), 0x0504);

    Reader tooLong = in.sub(2, "long part");
    EXPECT_TRUE(in.failed());
    EXPECT_TRUE(tooLong.failed());
    EXPECT_EQ(tooLong.remaining(), 0u);
}

TEST(Reader, TextWithoutItsNulIsRefused)
{
    const std::vector<uint8_t> bytes { 'a', 'b', 'c' };
    Reader in(bytes, "fmt");
    EXPECT_TRUE(in.untilNul("name").empty());
    ASSERT_TRUE(in.failed());
    EXPECT_EQ(in.error().message, "fmt: name not ended by NUL at offset 0");
    EXPECT_EQ(Reader(bytes).peekU32(), std::nullopt);
}

TEST(Writer, PatchesAFieldWrittenEarlier)
{
    std::vector<uint8_t> bytes;
    Writer out(bytes);
    out.u16(0);
    out.zeros(3);
    out.patchU16(0, static_cast<uint16_t>(out.position()));
    out.patchU32(1, 0xA0B0C0D0);
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 5, 0xD0, 0xC0, 0xB0, 0xA0 }));
}
