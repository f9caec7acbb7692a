/*
 * Splits an icon file into its directory's images, decodes an image to ARGB32 and wraps a group of
 * images in a QIcon. IconImagesFromFile only checks the directory and slices the buffer; the
 * pixels are read later by DecodeIconImage, which tells a PNG from a bitmap by its signature.
 * IconFromGroup reduces a group to one candidate per width and gives the candidates to a
 * QIconEngine. The engine decodes on demand, and its clones share both the candidates and the
 * pixmaps cached in them.
 */
#include "platform/IconFile.h"

#include "binfmt/Reader.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRgb>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

namespace platform {

namespace {

constexpr size_t kFileHeaderSize = 6;
constexpr size_t kFileEntrySize = 16;
constexpr uint16_t kIconType = 1;
constexpr uint32_t kInfoHeaderSize = 40;   // BITMAPINFOHEADER; later headers are longer
constexpr uint32_t kBiRgb = 0;
constexpr int32_t kLargestSide = 1024;
constexpr std::array<uint8_t, 8> kPngSignature { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };

// With one image, its data can start at byte 22 at the earliest.
static_assert(kFileHeaderSize + kFileEntrySize == 22);

bool isPng(std::span<const uint8_t> data)
{
    // The size test comes first so that memcmp does not read past a shorter span.
    return data.size() >= kPngSignature.size() && std::memcmp(data.data(), kPngSignature.data(), kPngSignature.size()) == 0;
}

// Rows of a bitmap are padded to whole 32-bit words.
size_t rowStride(int32_t width, uint32_t bitCount)
{
    // Rounds up to whole words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
}

// Consumes header, palette, colour rows and mask rows strictly in that order, since each part's
// length follows from the fields before it. Any inconsistency gives a null image, not a partial
// one.
QImage decodeBitmap(std::span<const uint8_t> data)
{
    binfmt::Reader in(data, "icon image");
    const uint32_t headerSize = in.u32();
    const int32_t width = in.i32();
    const int32_t doubleHeight = in.i32();
    const uint16_t planes = in.u16();
    const uint32_t depth = in.u16();
    const uint32_t compression = in.u32();
    if (in.failed())
        return {};
    // The height counts the colour rows and the mask rows; rows run bottom-up.
    if (headerSize < kInfoHeaderSize || width <= 0 || width > kLargestSide || doubleHeight <= 0
        || doubleHeight % 2 != 0 || doubleHeight / 2 > kLargestSide || planes != 1 || compression != kBiRgb)
        return {};
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)
        return {};
    // A 32 x 32 icon stores 64 here. The limit of 1024 a side also bounds the colour data to 4 MiB
    // at 32 bits.
    const int32_t height = doubleHeight / 2;

    in.skip(12);   // image size (may be 0 for BI_RGB, and follows from the rest anyway), resolution
    const uint32_t coloursUsed = in.u32();
    in.u32();      // colours important
    // Passes over the extra fields of a longer header. The check that headerSize is at least 40
    // keeps this unsigned subtraction from wrapping.
    in.skip(headerSize - kInfoHeaderSize);
    if (in.failed())
        return {};
    // A count of 0 means a full palette: 16 entries at 4 bits. A count above the capacity is
    // refused, and as the capacity is 0 at 24 and 32 bits, any non-zero count is refused there.
    const uint32_t paletteCapacity = depth <= 8 ? 1u << depth : 0;
    const uint32_t paletteSize = depth <= 8 && coloursUsed == 0 ? paletteCapacity : coloursUsed;
    if (paletteSize > paletteCapacity)
        return {};
    std::vector<QRgb> palette;
    for (uint32_t i = 0; i < paletteSize; ++i) {
        const uint32_t entry = in.u32();
        // Blue is the low byte of an entry and red is bits 16 to 23. The top byte is dropped, and
        // qRgb makes the colour opaque.
        palette.push_back(qRgb((entry >> 16) & 0xFF, (entry >> 8) & 0xFF, entry & 0xFF));
    }

    const size_t colourStride = rowStride(width, depth);
    const size_t maskStride = rowStride(width, 1);
    const auto colourRows = in.bytes(colourStride * static_cast<size_t>(height));
    const auto maskRows = in.bytes(maskStride * static_cast<size_t>(height));
    // Must precede the loops below, which index the rows without further bounds checks.
    if (in.failed() || !in.atEnd())
        return {};

    QImage image(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        // Flips the image: with 32 rows, output row 0 comes from stored row 31.
        const uint8_t* row = colourRows.data() + colourStride * static_cast<size_t>(height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            const auto ux = static_cast<size_t>(x);
            if (depth == 32) {
                out[x] = qRgba(row[4 * ux + 2], row[4 * ux + 1], row[4 * ux], row[4 * ux + 3]);
                // One non-zero alpha byte anywhere is enough for the whole image to keep its own
                // alpha and ignore the mask.
                anyAlpha = anyAlpha || row[4 * ux + 3] != 0;
                continue;
            }
            if (depth == 24) {
                out[x] = qRgb(row[3 * ux + 2], row[3 * ux + 1], row[3 * ux]);
                continue;
            }
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 2 gives bit
            // 8 and shift 4, the high half of byte 1; x = 3 gives bit 12 and shift 0, the low
            // half.
            const size_t bit = ux * depth;
            const uint32_t shift = 8 - depth - static_cast<uint32_t>(bit % 8);
            const uint32_t index = (row[bit / 8] >> shift) & ((1u << depth) - 1);
            // A palette with an explicit count may be shorter than the depth allows, so an index
            // can lie past its end.
            if (index >= palette.size())
                return {};
            out[x] = palette[index];
        }
    }
    // Without alpha of its own, a pixel whose mask bit is set is transparent.
    if (!anyAlpha) {
        // A separate pass, because only after the last pixel is it known that no alpha was set.
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* mask = maskRows.data() + maskStride * static_cast<size_t>(height - 1 - y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int32_t x = 0; x < width; ++x) {
                const bool transparent = (mask[static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
                // The OR matters for 32-bit images, whose alpha bytes are all 0 at this point and
                // would otherwise leave the opaque pixels invisible.
                out[x] = transparent ? qRgba(0, 0, 0, 0) : (out[x] | 0xFF000000u);
            }
        }
    }
    return image;
}

} // namespace

std::vector<IconImage> IconImagesFromFile(std::span<const uint8_t> file)
{
    binfmt::Reader in(file, "icon file");
    const uint16_t reserved = in.u16();
    const uint16_t type = in.u16();
    const uint32_t count = in.u16();
    if (in.failed() || reserved != 0 || type != kIconType || count == 0)
        return {};
    std::vector<IconImage> images;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t width = in.u8();
        const uint8_t height = in.u8();
        in.skip(4);   // colour count (the image's own header tells), reserved, planes
        const uint16_t bitCount = in.u16();
        const uint32_t size = in.u32();
        const uint32_t offset = in.u32();
        if (in.failed())
            return {};
        // An image may not overlap the directory: with three entries its offset must be at least 6
        // + 48 = 54. The offset is compared with the file size before the subtraction, which would
        // wrap otherwise.
        if (offset < kFileHeaderSize + kFileEntrySize * count || offset > file.size() || size > file.size() - offset
            || size == 0)
            return {};
        IconImage image;
        // A side of 256 is stored as 0.
        image.width = width == 0 ? 256 : static_cast<int>(width);
        image.height = height == 0 ? 256 : static_cast<int>(height);
        image.bitCount = static_cast<int>(bitCount);
        image.data = file.subspan(offset, size);
        images.push_back(image);
    }
    return images;
}

namespace {

// The images of one icon group, one per size, decoded on first use and shared by the engine's clones.
class IconGroupImages {
public:
    explicit IconGroupImages(std::span<const IconImage> group)
    {
        std::vector<IconImage> images(group.begin(), group.end());
        // Puts the deepest image first within each width, so the loop below can keep the first of
        // each run. Widths and depths 16/4, 32/8, 16/32 sort to 16/32, 16/4, 32/8, and 16/4 is
        // dropped. Equal images stay in directory order.
        std::stable_sort(images.begin(), images.end(), [](const IconImage& a, const IconImage& b) {
            return a.width != b.width ? a.width < b.width : a.bitCount > b.bitCount;
        });
        for (const IconImage& image : images) {
            if (m_entries.empty() || m_entries.back().image.width != image.width)
                m_entries.push_back({ image, {}, false });
        }
    }

    // Images not tried yet are listed too, so the list can shrink once a decode has failed.
    QList<QSize> sizes() const
    {
        QList<QSize> sizes;
        for (const Entry& entry : m_entries) {
            if (!entry.failed)
                sizes.push_back(QSize(entry.image.width, entry.image.height));
        }
        return sizes;
    }

    // The smallest image at least as wide as side that decodes, else the largest that does.
    QPixmap best(int side)
    {
        // With widths 16, 32 and 48 and side 24, the order tried is 32, 48, 16.
        auto first = std::find_if(m_entries.begin(), m_entries.end(), [side](const Entry& e) { return e.image.width >= side; });
        for (auto it = first; it != m_entries.end(); ++it) {
            if (decode(*it))
                return it->pixmap;
        }
        // The reverse iterator starts just below first, so no entry is tried twice. If no image is
        // wide enough, it starts at the largest.
        for (auto it = std::make_reverse_iterator(first); it != m_entries.rend(); ++it) {
            if (decode(*it))
                return it->pixmap;
        }
        return {};
    }

private:
    struct Entry {
        IconImage image;
        QPixmap pixmap;
        bool failed;
    };

    // Caches either outcome: a pixmap is reused, and a failed image is not decoded again.
    static bool decode(Entry& entry)
    {
        if (entry.pixmap.isNull() && !entry.failed) {
            const QImage decoded = DecodeIconImage(entry.image.data);
            entry.failed = decoded.isNull();
            if (!entry.failed)
                entry.pixmap = QPixmap::fromImage(decoded);
        }
        return !entry.failed;
    }

    // Ascending by width with no width twice; the search in best depends on this order.
    std::vector<Entry> m_entries;
};

class IconGroupEngine final : public QIconEngine {
public:
    explicit IconGroupEngine(std::shared_ptr<IconGroupImages> images) : m_images(std::move(images)) { }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap = m_images->best(std::max(size.width(), size.height()));
        if (pixmap.isNull())
            return pixmap;
        // Never larger than asked for.
        if (pixmap.width() > size.width() || pixmap.height() > size.height())
            pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The desktop's look for a disabled or selected icon comes with an icon of the pixmap.
        return mode == QIcon::Normal ? pixmap : QIcon(pixmap).pixmap(pixmap.size(), mode, state);
    }

    // Goes through pixmap so that the size reported is that of the pixmap delivered, scaling
    // included.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks for device pixels: a 16 x 16 rectangle at ratio 2 requests 32 x 32, which is then
        // shown at 16 x 16 logical units, centred in the rectangle.
        const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(QSize(qRound(rect.width() * dpr), qRound(rect.height() * dpr)), mode, state);
        if (image.isNull())
            return;
        image.setDevicePixelRatio(dpr);
        const QSizeF shown = QSizeF(image.size()) / dpr;
        const QRectF target(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2,
                            shown.width(), shown.height());
        painter->drawPixmap(target, image, QRectF(image.rect()));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_images->sizes(); }
    bool isNull() override { return m_images->sizes().isEmpty(); }
    QString key() const override { return QStringLiteral("platform.icongroup"); }
    QIconEngine* clone() const override { return new IconGroupEngine(m_images); }

private:
    std::shared_ptr<IconGroupImages> m_images;
};

} // namespace

QIcon IconFromGroup(std::span<const IconImage> group, int preferredSide)
{
    auto images = std::make_shared<IconGroupImages>(group);
    // The pixmap decoded by this test stays cached for the engine. An empty group also ends here.
    if (images->best(preferredSide).isNull())
        return {};
    return QIcon(new IconGroupEngine(std::move(images)));
}

QImage DecodeIconImage(std::span<const uint8_t> data)
{
    if (isPng(data)) {
        QImage image;
        if (!image.loadFromData(data.data(), static_cast<int>(data.size()), "PNG"))
            return {};
        // Gives a PNG the same pixel format that decodeBitmap produces.
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    return decodeBitmap(data);
}

} // namespace platform
