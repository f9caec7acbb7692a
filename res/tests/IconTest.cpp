// The application icon: icon group 128 as the program registers it, its images decoded by the layer
// against the renderer's own drawing, and the bitmap writer and reader against each other and
// against malformed input.

#include "IconArt.h"
#include "IconEncoder.h"

#include "platform/IconFile.h"
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/Resources.h"
#include "res/Resource.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace {

// Tests the icon from the registered group down to single bitmaps and icon files. The group tests
// start from mainFrame and check each image's header and size, its decoded pixels against
// renderIcon, and the icons built from the group. The bitmap and file tests encode the small
// testPattern, read it back, then damage a good copy in one way at a time and expect nothing to be
// decoded. The little-endian helpers here serve both to check header fields and to do that damage.
uint32_t read16(std::span<const uint8_t> bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

uint32_t read32(std::span<const uint8_t> bytes, size_t at)
{
    // Each half is already a uint32_t, so shifting the upper one by 16 cannot overflow a signed
    // int.
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// Overwrites four bytes in place, lowest first. The vector must already reach at + 4, as it is not
// grown.
void write32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool isPng(std::span<const uint8_t> data)
{
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    // The length is tested first, since std::equal would otherwise read past the end of shorter
    // data.
    return data.size() >= 8 && std::equal(signature, signature + 8, data.begin());
}

// Gives an empty list when the group is not registered. The list is static so that the returned
// reference stays valid after the call.
const std::vector<IconImage>& mainFrame()
{
    const auto* group = platform::Resources().iconGroup(IDR_MAINFRAME);
    static const std::vector<IconImage> none;
    return group ? *group : none;
}

// Mean difference of the colour channels, in levels, over the pixels that a shows opaque.
double meanColourError(const QImage& a, const QImage& b)
{
    // The pixels of b are read at the coordinates of a, so b must be at least as large as a.
    double sum = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            // One pixel counts as the average of its three channel differences: (10, 20, 30)
            // against (13, 20, 24) gives (3 + 0 + 6) / 3 = 3.
            sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))) / 3.0;
            ++count;
        }
    }
    // An image without opaque pixels yields 0 instead of a division by zero.
    return count ? sum / count : 0;
}

TEST(MainFrameIcon, HoldsThirteenImagesOfTheGivenSizesAndDepths)
{
    const std::vector<IconImage>& images = mainFrame();
    // Four sizes at three depths make twelve bitmaps, and the 256-pixel PNG is the thirteenth.
    ASSERT_EQ(images.size(), 13u);
    std::set<std::pair<int, int>> bitmaps;
    int pngs = 0;
    for (const IconImage& image : images) {
        SCOPED_TRACE(testing::Message() << image.width << " px, " << image.bitCount << " bits");
        EXPECT_EQ(image.width, image.height);
        // The 256-pixel image is a PNG stream without a bitmap header, so the header checks below
        // do not apply to it.
        if (image.width == 256) {
            EXPECT_EQ(image.bitCount, 32);
            EXPECT_TRUE(isPng(image.data));
            ++pngs;
            continue;
        }
        bitmaps.insert({ image.width, image.bitCount });
        // A device-independent bitmap with its mask, as an icon file stores it.
        ASSERT_GE(image.data.size(), 40u);
        EXPECT_EQ(read32(image.data, 0), 40u);
        EXPECT_EQ(read32(image.data, 4), static_cast<uint32_t>(image.width));
        // The header's height counts the colour rows and the mask rows together, hence twice the
        // image's height.
        EXPECT_EQ(read32(image.data, 8), static_cast<uint32_t>(2 * image.height));
        EXPECT_EQ(read16(image.data, 12), 1u);
        EXPECT_EQ(read16(image.data, 14), static_cast<uint32_t>(image.bitCount));
        EXPECT_EQ(read32(image.data, 16), 0u);
        const size_t palette = image.bitCount <= 8 ? (size_t { 1 } << image.bitCount) * 4 : 0;
        // Rows are padded to whole 32-bit words. At 48 pixels and 4 bits a colour row takes 24
        // bytes and a mask row 8. With the 40-byte header and a 64-byte palette the image has 40 +
        // 64 + 32 * 48 = 1640 bytes. The 32-bit images have no palette but still carry a mask.
        const size_t colourRow = (static_cast<size_t>(image.width) * static_cast<size_t>(image.bitCount) + 31) / 32 * 4;
        const size_t maskRow = (static_cast<size_t>(image.width) + 31) / 32 * 4;
        EXPECT_EQ(image.data.size(), 40 + palette + (colourRow + maskRow) * static_cast<size_t>(image.height));
    }
    EXPECT_EQ(pngs, 1);
    std::set<std::pair<int, int>> expected;
    for (int size : { 48, 32, 24, 16 }) {
        for (int bits : { 4, 8, 32 })
            expected.insert({ size, bits });
    }
    // A set would hide duplicates, but thirteen images less one PNG leave twelve bitmaps for
    // twelve distinct pairs, so each pair occurs exactly once.
    EXPECT_EQ(bitmaps, expected);
}

TEST(MainFrameIcon, EveryImageDecodesToTheRenderersDrawing)
{
    for (const IconImage& image : mainFrame()) {
        SCOPED_TRACE(testing::Message() << image.width << " px, " << image.bitCount << " bits");
        const QImage decoded = platform::DecodeIconImage(image.data);
        ASSERT_FALSE(decoded.isNull());
        ASSERT_EQ(decoded.size(), QSize(image.width, image.height));
        const QImage drawn = res::tools::renderIcon(image.width);

        // The silhouette: round, transparent in the corners, opaque in the middle.
        EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(decoded.pixel(image.width - 1, image.height - 1)), 0);
        EXPECT_EQ(qAlpha(decoded.pixel(image.width / 2, image.height / 4)), 255);
        if (image.bitCount == 32) {
            // Full colour keeps every pixel, alpha included.
            EXPECT_EQ(decoded, drawn);
            continue;
        }
        // Palette images: the mask is the drawing's alpha cut at half, the colours the nearest of
        // the palette.
        for (int y = 0; y < image.height; ++y) {
            // The cut is at 128: a drawn alpha of 127 must decode to 0 and one of 128 to 255.
            for (int x = 0; x < image.width; ++x)
                ASSERT_EQ(qAlpha(decoded.pixel(x, y)), qAlpha(drawn.pixel(x, y)) >= 128 ? 255 : 0) << x << ", " << y;
        }
        // The drawing goes first because meanColourError counts the pixels opaque in its first
        // argument, and these are the ones the mask keeps. Sixteen colours are allowed a larger
        // error than 256.
        EXPECT_LT(meanColourError(drawn, decoded), image.bitCount == 8 ? 2.0 : 10.0);
    }
}

TEST(MainFrameIcon, LoadIconOffersEverySize)
{
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    std::set<int> sides;
    for (const QSize& size : icon->icon.availableSizes())
        sides.insert(size.width());
    // The thirteen images collapse to five sizes, as the depths of one size are not offered
    // separately.
    EXPECT_EQ(sides, (std::set<int> { 16, 24, 32, 48, 256 }));
    // The deepest image of a size stands for it.
    EXPECT_EQ(icon->icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32), res::tools::renderIcon(48));
}

TEST(MainFrameIcon, GroupDecodesSizesAsAskedAndPassesOverBadImages)
{
    // The group with its 16 and 256 images spoilt: neither is decoded until a size asks for it,
    // then each gives way to the nearest image that decodes, never larger than asked for.
    const std::vector<uint8_t> junk(64, 0x5A);
    // A copy, because mainFrame refers to the program's own group, which the other tests use.
    std::vector<IconImage> group = mainFrame();
    ASSERT_FALSE(group.empty());
    for (IconImage& image : group) {
        if (image.width == 16 || image.width == 256)
            image.data = junk;
    }
    const QIcon icon = platform::IconFromGroup(group, 32);
    ASSERT_FALSE(icon.isNull());
    const auto sides = [&] {
        std::set<int> all;
        for (const QSize& size : icon.availableSizes())
            all.insert(size.width());
        return all;
    };
    // The spoilt sizes are still listed because nothing has been decoded yet.
    EXPECT_EQ(sides(), (std::set<int> { 16, 24, 32, 48, 256 }));

    // Pairs of the side asked for and the side given. 256 falls back to 48, the largest good
    // image, without being enlarged. 16 still comes out as 16, although the smallest good image is
    // 24 and has to be scaled down.
    const std::pair<int, int> asked[] = { { 256, 48 }, { 16, 16 }, { 20, 20 }, { 48, 48 }, { 32, 32 } };
    for (const auto& [side, given] : asked) {
        const QPixmap pixmap = icon.pixmap(side);
        EXPECT_EQ(pixmap.size(), QSize(given, given)) << side;
    }
    EXPECT_EQ(icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32), res::tools::renderIcon(48));
    // This has to come after the requests above: asking for 256 and 16 is what removes the spoilt
    // sizes from the list.
    EXPECT_EQ(sides(), (std::set<int> { 24, 32, 48 }));

    for (IconImage& image : group)
        image.data = junk;
    EXPECT_TRUE(platform::IconFromGroup(group, 32).isNull());
}

// A small image with a hard edge, an odd width (rows padded), eight colours and transparent pixels.
QImage testPattern()
{
    // Thirteen pixels at 4 bits are 52 bits, so each colour row is padded to 8 bytes.
    QImage image(13, 7, QImage::Format_ARGB32);
    const QRgb colours[] = { qRgb(255, 0, 0),   qRgb(0, 160, 0),   qRgb(0, 0, 255), qRgb(250, 250, 250),
                             qRgb(20, 20, 20), qRgb(255, 200, 0), qRgb(0, 200, 200), qRgb(128, 64, 32) };
    // Pixel (3, 1) is transparent, since 3 + 2 * 1 is divisible by 5. Pixel (1, 0) is not and
    // takes colour 3, the near-white. Transparent pixels are zero in all channels, which an exact
    // comparison after decoding depends on.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + 2 * y) % 5 == 0 ? qRgba(0, 0, 0, 0) : colours[(x * 3 + y) % 8]);
    }
    return image;
}

TEST(IconBitmap, WriterAndReaderAgreeAtEveryDepth)
{
    const QImage pattern = testPattern();
    for (int bits : { 4, 8, 32 }) {
        SCOPED_TRACE(bits);
        const std::vector<uint8_t> bitmap = res::tools::encodeIconBitmap(pattern, bits);
        const QImage decoded = platform::DecodeIconImage(bitmap);
        // Eight colours fit every palette exactly, so every depth gives the image back unchanged.
        EXPECT_EQ(decoded, pattern);
    }
}

TEST(IconBitmap, MedianCutPaletteKeepsFewColoursExactly)
{
    const std::vector<QRgb> palette = res::tools::medianCutPalette(testPattern(), 16);
    ASSERT_LE(palette.size(), 16u);
    EXPECT_EQ(palette.front(), qRgb(0, 0, 0));
    // Entry 0 is black, which is none of the pattern's eight opaque colours, so those are looked
    // for from entry 1 on.
    const std::set<QRgb> kept(palette.begin() + 1, palette.end());
    EXPECT_EQ(kept.size(), 8u);
    EXPECT_TRUE(kept.count(qRgb(128, 64, 32)));
}

TEST(IconBitmap, MalformedBitmapsDecodeToNothing)
{
    // The good bitmap has 188 bytes: a 40-byte header, 64 of palette, and seven rows of 8 colour
    // and 4 mask bytes. The edits below rely on this layout. The last one declares two colours and
    // removes the other fourteen entries, bytes 48 to 103, so the size stays consistent and only
    // the pixel indices are out of range.
    const std::vector<uint8_t> good = res::tools::encodeIconBitmap(testPattern(), 4);
    ASSERT_FALSE(platform::DecodeIconImage(good).isNull());
    const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> breaks[] = {
        { "header cut short", [](auto& b) { b.resize(30); } },
        { "mask cut short", [](auto& b) { b.pop_back(); } },
        { "bytes left over", [](auto& b) { b.push_back(0); } },
        { "header size under 40", [](auto& b) { write32(b, 0, 12); } },
        { "zero width", [](auto& b) { write32(b, 4, 0); } },
        { "odd height", [](auto& b) { write32(b, 8, 13); } },
        { "negative height", [](auto& b) { write32(b, 8, static_cast<uint32_t>(-14)); } },
        { "huge width", [](auto& b) { write32(b, 4, 0x7FFFFFFF); } },
        { "two planes", [](auto& b) { b[12] = 2; } },
        { "three bits", [](auto& b) { b[14] = 3; } },
        { "compressed", [](auto& b) { write32(b, 16, 2); } },
        { "palette larger than the depth", [](auto& b) { write32(b, 32, 17); } },
        { "index past a short palette", [](auto& b) { write32(b, 32, 2); b.erase(b.begin() + 48, b.begin() + 104); } },
    };
    for (const auto& [name, spoil] : breaks) {
        SCOPED_TRACE(name);
        // Each kind of damage starts from a fresh copy, so a refusal can only come from the one
        // named.
        std::vector<uint8_t> bad = good;
        spoil(bad);
        EXPECT_TRUE(platform::DecodeIconImage(bad).isNull());
    }
}

TEST(IconFile, DirectoryGivesEachImageWithItsSizeAndDepth)
{
    std::vector<res::tools::IconFileImage> images;
    images.push_back({ 13, 7, 8, res::tools::encodeIconBitmap(testPattern(), 8) });
    images.push_back({ 256, 256, 32, res::tools::encodePng(QImage(256, 256, QImage::Format_ARGB32)) });
    // A 6-byte header is followed by a 16-byte entry for each image, so the second entry's width
    // is byte 22. One byte cannot hold 256, hence the 0.
    const std::vector<uint8_t> file = res::tools::writeIconFile(images);
    const std::vector<IconImage> read = platform::IconImagesFromFile(file);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].width, 13);
    EXPECT_EQ(read[0].height, 7);
    EXPECT_EQ(read[0].bitCount, 8);
    EXPECT_TRUE(std::equal(read[0].data.begin(), read[0].data.end(), images[0].data.begin(), images[0].data.end()));
    // A side of 256 is stored as 0 and read back as 256.
    EXPECT_EQ(file[6 + 16], 0);
    EXPECT_EQ(read[1].width, 256);
    EXPECT_TRUE(isPng(read[1].data));
}

TEST(IconFile, MalformedDirectoriesGiveNoImages)
{
    std::vector<res::tools::IconFileImage> images;
    images.push_back({ 13, 7, 4, res::tools::encodeIconBitmap(testPattern(), 4) });
    const std::vector<uint8_t> good = res::tools::writeIconFile(images);
    ASSERT_EQ(platform::IconImagesFromFile(good).size(), 1u);
    // With one entry the image starts at 6 + 16 = 22, and the entry keeps its size at 6 + 8 and
    // its offset at 6 + 12. Offset 0xFFFFFFF0 plus the 188 image bytes would wrap to 172 in 32
    // bits, which lies inside the 210-byte file, so the bounds check must not add them in that
    // width.
    const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> breaks[] = {
        { "empty", [](auto& b) { b.clear(); } },
        { "a cursor file", [](auto& b) { b[2] = 2; } },
        { "no images", [](auto& b) { b[4] = 0; } },
        { "more entries than the file holds", [](auto& b) { b[4] = 2; } },
        { "image past the end", [](auto& b) { write32(b, 6 + 8, static_cast<uint32_t>(b.size())); } },
        { "offset inside the directory", [](auto& b) { write32(b, 6 + 12, 6); } },
        { "offset past the end", [](auto& b) { write32(b, 6 + 12, 0xFFFFFFF0); } },
        { "empty image", [](auto& b) { write32(b, 6 + 8, 0); } },
    };
    for (const auto& [name, spoil] : breaks) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bad = good;
        spoil(bad);
        EXPECT_TRUE(platform::IconImagesFromFile(bad).empty());
    }
}

} // namespace
