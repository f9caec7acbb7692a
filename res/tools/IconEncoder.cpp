/*
 * Turns rendered images into the bytes of an icon file. For 4 and 8 bits, encodeIconBitmap first
 * gets a palette from medianCutPalette, pads it to full size, then maps each opaque pixel to an
 * index through NearestColour; at 32 bits it copies the channels and uses no palette. The alpha
 * threshold in isOpaque decides which colours are counted, which pixels get index 0 and which mask
 * bits are set, so the three agree. writeIconFile then places the finished blobs, bitmap or PNG,
 * behind a directory whose offsets it works out from their sizes.
 */
#include "IconEncoder.h"

#include "binfmt/Writer.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cassert>
#include <unordered_map>

namespace res::tools {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr size_t kFileHeaderSize = 6;
constexpr size_t kFileEntrySize = 16;
constexpr int kOpaqueFrom = 128;   // alpha at which a pixel counts as opaque for the mask

// Rows of a bitmap are padded to whole 32-bit words.
size_t rowStride(int width, int bitCount)
{
    // For example, 24 pixels at 4 bits are 96 bits, or 12 bytes, while 24 pixels at 1 bit still
    // take 4 bytes.
    return (static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32 * 4;
}

bool isOpaque(QRgb pixel)
{
    return qAlpha(pixel) >= kOpaqueFrom;
}

int distance(QRgb a, QRgb b)
{
    // Green weighs most and blue least, roughly as the eye tells colours apart.
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    // At most 9 * 255 * 255 = 585225, which fits an int. The square root is left out because only
    // comparisons are made.
    return 3 * r * r + 4 * g * g + 2 * bl * bl;
}

// Keeps a reference to the palette and remembers answers per colour, so the palette must outlive
// this object and must not change once lookups have begun.
class NearestColour {
public:
    explicit NearestColour(const std::vector<QRgb>& palette) : m_palette(palette) { }

    uint8_t operator()(QRgb colour)
    {
        // Dropping alpha lets pixels that differ only in alpha share one cache entry.
        colour &= 0x00FFFFFF;
        if (const auto it = m_cache.find(colour); it != m_cache.end())
            return it->second;
        size_t best = 0;
        for (size_t i = 1; i < m_palette.size(); ++i) {
            // The strict comparison gives ties to the lowest index, so the black entries that pad
            // a short palette never win over entry 0.
            if (distance(colour, m_palette[i]) < distance(colour, m_palette[best]))
                best = i;
        }
        return m_cache[colour] = static_cast<uint8_t>(best);
    }

private:
    const std::vector<QRgb>& m_palette;
    std::unordered_map<QRgb, uint8_t> m_cache;
};

struct WeightedColour {
    QRgb rgb;
    int count;
};

int channel(QRgb rgb, int which)
{
    return which == 0 ? qRed(rgb) : which == 1 ? qGreen(rgb) : qBlue(rgb);
}

// A box of the colour cube: a run of the colour list.
struct ColourBox {
    size_t begin;
    size_t end;

    int range(const std::vector<WeightedColour>& colours, int which) const
    {
        // With these start values an empty box yields -255, which can never be picked as the
        // widest.
        int low = 255, high = 0;
        for (size_t i = begin; i < end; ++i) {
            low = std::min(low, channel(colours[i].rgb, which));
            high = std::max(high, channel(colours[i].rgb, which));
        }
        return high - low;
    }
};

} // namespace

std::vector<QRgb> medianCutPalette(const QImage& image, int colours)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::unordered_map<QRgb, int> counts;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (isOpaque(row[x]))
                ++counts[row[x] & 0x00FFFFFF];
        }
    }
    std::vector<WeightedColour> list;
    list.reserve(counts.size());
    for (const auto& [rgb, count] : counts)
        list.push_back({ rgb, count });
    // The map's iteration order is unspecified; sorting by colour gives the splits a fixed
    // starting order.
    std::sort(list.begin(), list.end(), [](const WeightedColour& a, const WeightedColour& b) { return a.rgb < b.rgb; });

    std::vector<QRgb> palette { qRgb(0, 0, 0) };
    // One place is taken by the black entry, so 16 colours leave 15 boxes; a request below 2 still
    // gets one box.
    const size_t wanted = static_cast<size_t>(std::max(colours, 2) - 1);
    std::vector<ColourBox> boxes;
    if (!list.empty())
        boxes.push_back({ 0, list.size() });
    while (boxes.size() < wanted) {
        // Split the box that spans the widest range of one channel, at its weighted median.
        size_t widest = boxes.size();
        int widestRange = 0, widestChannel = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            for (int c = 0; c < 3; ++c) {
                const int range = boxes[b].range(list, c);
                // Starting from 0 with a strict comparison skips boxes of a single colour. On
                // equal ranges the earlier box wins, then red before green before blue.
                if (range > widestRange) {
                    widest = b;
                    widestRange = range;
                    widestChannel = c;
                }
            }
        }
        // No box has any range left, so each holds one colour and the palette comes out shorter
        // than asked.
        if (widest == boxes.size())
            break;
        ColourBox& box = boxes[widest];
        const auto first = list.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = list.begin() + static_cast<std::ptrdiff_t>(box.end);
        // Sorts just this box's run, which leaves the contents of the other boxes untouched.
        std::sort(first, last, [widestChannel](const WeightedColour& a, const WeightedColour& b) {
            return channel(a.rgb, widestChannel) < channel(b.rgb, widestChannel);
        });
        long total = 0;
        for (auto it = first; it != last; ++it)
            total += it->count;
        long running = 0;
        size_t split = box.begin + 1;
        // Stops one short of the end so that both halves keep a colour. Counts 1, 1, 6 total 8:
        // running reaches only 2, the loop runs out and split falls before the last colour.
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            running += list[i].count;
            split = i + 1;
            if (2 * running >= total)
                break;
        }
        boxes.push_back({ split, box.end });
        // Indexed afresh because push_back may have reallocated the vector and left the reference
        // box dangling.
        boxes[widest].end = split;
    }
    for (const ColourBox& box : boxes) {
        long r = 0, g = 0, b = 0, n = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            r += static_cast<long>(qRed(list[i].rgb)) * list[i].count;
            g += static_cast<long>(qGreen(list[i].rgb)) * list[i].count;
            b += static_cast<long>(qBlue(list[i].rgb)) * list[i].count;
            n += list[i].count;
        }
        // A box without colours has nothing to average.
        if (n == 0)
            continue;
        // Adding n / 2 rounds to nearest: reds 10 and 11, seen once each, give (21 + 1) / 2 = 11.
        palette.push_back(qRgb(static_cast<int>((r + n / 2) / n), static_cast<int>((g + n / 2) / n),
                               static_cast<int>((b + n / 2) / n)));
    }
    return palette;
}

std::vector<uint8_t> encodeIconBitmap(const QImage& image, int bitCount)
{
    assert(bitCount == 4 || bitCount == 8 || bitCount == 32);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width(), height = argb.height();

    std::vector<QRgb> palette;
    if (bitCount <= 8)
        palette = medianCutPalette(argb, 1 << bitCount);
    const size_t paletteEntries = bitCount <= 8 ? size_t { 1 } << bitCount : 0;
    // The header's zero colour count promises a full table of 16 or 256 entries; a shorter one
    // would shift the start of the colour rows. This must come before NearestColour is built.
    palette.resize(paletteEntries, qRgb(0, 0, 0));

    const size_t colourStride = rowStride(width, bitCount);
    const size_t maskStride = rowStride(width, 1);
    // A 16-pixel image at 4 bits has 8 colour bytes and 4 mask bytes per row, 192 bytes in all.
    const size_t imageSize = (colourStride + maskStride) * static_cast<size_t>(height);

    std::vector<uint8_t> out;
    out.reserve(kInfoHeaderSize + paletteEntries * 4 + imageSize);
    binfmt::Writer header(out);
    header.u32(kInfoHeaderSize);
    header.i32(width);
    header.i32(2 * height);                                 // the colour rows and the mask rows
    header.u16(1);                                          // planes
    header.u16(static_cast<uint16_t>(bitCount));
    header.u32(0);                                          // BI_RGB
    header.u32(static_cast<uint32_t>(imageSize));
    header.u32(0);
    header.u32(0);
    header.u32(0);                                          // colours used: all of the palette
    header.u32(0);
    for (QRgb entry : palette) {
        out.push_back(static_cast<uint8_t>(qBlue(entry)));
        out.push_back(static_cast<uint8_t>(qGreen(entry)));
        out.push_back(static_cast<uint8_t>(qRed(entry)));
        out.push_back(0);
    }

    NearestColour nearest(palette);
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::vector<uint8_t> line(colourStride, 0);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = row[x];
            const auto ux = static_cast<size_t>(x);
            // Colour and alpha are stored as they are, even where the mask bit will be set.
            if (bitCount == 32) {
                line[4 * ux] = static_cast<uint8_t>(qBlue(pixel));
                line[4 * ux + 1] = static_cast<uint8_t>(qGreen(pixel));
                line[4 * ux + 2] = static_cast<uint8_t>(qRed(pixel));
                line[4 * ux + 3] = static_cast<uint8_t>(qAlpha(pixel));
                continue;
            }
            // Transparent pixels are black in the colour rows, so that the mask and the colour
            // together leave the screen as it was.
            const uint8_t index = isOpaque(pixel) ? nearest(pixel) : 0;
            if (bitCount == 8)
                line[ux] = index;
            else
                line[ux / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    // Mask rows run bottom-up like the colour rows, leftmost pixel in the highest bit: pixel 10
    // sets 0x20 in byte 1.
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::vector<uint8_t> line(maskStride, 0);
        for (int x = 0; x < width; ++x) {
            if (!isOpaque(row[x]))
                line[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::vector<uint8_t> encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> writeIconFile(const std::vector<IconFileImage>& images)
{
    std::vector<uint8_t> bytes;
    binfmt::Writer out(bytes);
    out.u16(0);   // reserved
    out.u16(1);   // an icon, not a cursor
    out.u16(static_cast<uint16_t>(images.size()));
    // Offsets count from the start of the file, so the first image follows the whole directory:
    // with 13 images, at 6 + 16 * 13 = 214.
    size_t offset = kFileHeaderSize + kFileEntrySize * images.size();
    for (const IconFileImage& image : images) {
        // A side of 256 is stored as 0 in the entry's byte.
        out.u8(static_cast<uint8_t>(image.width & 0xFF));
        out.u8(static_cast<uint8_t>(image.height & 0xFF));
        // The colour count is 16 at 4 bits; 256 would not fit the byte, so 8 bits and above store
        // 0.
        out.u8(static_cast<uint8_t>(image.bitCount < 8 ? 1 << image.bitCount : 0));
        out.u8(0);
        out.u16(1);   // planes
        out.u16(static_cast<uint16_t>(image.bitCount));
        out.u32(static_cast<uint32_t>(image.data.size()));
        out.u32(static_cast<uint32_t>(offset));
        offset += image.data.size();
    }
    // Must follow the same order as the entries, since the offsets were summed in it.
    for (const IconFileImage& image : images)
        out.bytes(image.data);
    return bytes;
}

} // namespace res::tools
