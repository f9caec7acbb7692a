#include "gaugectl/core/TurnedBlit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gaugectl {

namespace {

// Sample positions in 16.16 fixed point; the filter weighs the four pixels by 256ths, so that the
// result matches the raster engine's smooth transform to a few units.
constexpr double kFixedOne = 65536.0;
constexpr int kWeightShift = 8;

// Two pixels side by side above and two below, weighed by where the sample falls between them
// (dx, dy in 256ths): down first, then across, each step rounding down, as the raster engine's
// smooth transform does.
#if defined(__SSE2__)
inline uint32_t interpolate(uint64_t above, uint64_t below, uint32_t dx, uint32_t dy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(above)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(below)), zero);
    const auto wy = static_cast<short>(dy), vy = static_cast<short>(256 - dy);
    const auto wx = static_cast<short>(dx), vx = static_cast<short>(256 - dx);
    // Each channel times at most 256, summed over weights that add up to 256, fits 16 bits.
    const __m128i down = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(vy)),
                                                      _mm_mullo_epi16(bottom, _mm_set1_epi16(wy))), 8);
    const __m128i across = _mm_mullo_epi16(down, _mm_set_epi16(wx, wx, wx, wx, vx, vx, vx, vx));
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(across, _mm_srli_si128(across, 8)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}
#else
// x and y weighed by a and b, which sum to 256, two channels at a time.
inline uint32_t interpolate256(uint32_t x, uint32_t a, uint32_t y, uint32_t b)
{
    const uint32_t rb = (((x & 0x00ff00ffu) * a + (y & 0x00ff00ffu) * b) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (((x >> 8) & 0x00ff00ffu) * a + ((y >> 8) & 0x00ff00ffu) * b) & 0xff00ff00u;
    return rb | ag;
}

inline uint32_t interpolate(uint64_t above, uint64_t below, uint32_t dx, uint32_t dy)
{
    // The pixel read first lies in the low half of a little-endian word, in the high half otherwise.
    constexpr bool little = std::endian::native == std::endian::little;
    const auto tl = static_cast<uint32_t>(little ? above : above >> 32), tr = static_cast<uint32_t>(little ? above >> 32 : above);
    const auto bl = static_cast<uint32_t>(little ? below : below >> 32), br = static_cast<uint32_t>(little ? below >> 32 : below);
    const uint32_t left = interpolate256(tl, 256 - dy, bl, dy);
    const uint32_t right = interpolate256(tr, 256 - dy, br, dy);
    return interpolate256(left, 256 - dx, right, dx);
}
#endif

// Every channel of x times a / 255, rounded.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t rb = (x & 0x00ff00ffu) * a;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((x >> 8) & 0x00ff00ffu) * a;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return rb | ag;
}

// The pixel at (x, y) and the next across, each clamped into image, as they lie in memory.
uint64_t edgePair(const QImage& image, int x, int y)
{
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(std::clamp(y, 0, image.height() - 1)));
    const std::array<uint32_t, 2> pair{row[std::clamp(x, 0, image.width() - 1)], row[std::clamp(x + 1, 0, image.width() - 1)]};
    uint64_t both = 0;
    std::memcpy(&both, pair.data(), sizeof both);
    return both;
}

inline uint32_t sourceOver(uint32_t under, uint32_t over)
{
    const uint32_t alpha = over >> 24;
    return alpha == 255 ? over : over + byteMul(under, 255 - alpha);
}

// Lays part of image over canvas moved by offset.
void blendMoved(QImage& canvas, const QImage& image, const QRect& part, const QPoint& offset)
{
    const QRect target = part.translated(offset).intersected(canvas.rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y - offset.y())) - offset.x();
        auto* out = reinterpret_cast<uint32_t*>(canvas.scanLine(y));
        for (int x = target.left(); x <= target.right(); ++x)
            out[x] = sourceOver(out[x], in[x]);
    }
}

// The whole x in [0, width) for which lo <= c + k * (x + 0.5) < hi, as [first, last).
void narrow(double c, double k, double lo, double hi, int& first, int& last)
{
    constexpr double kSlack = 1e-9;
    if (std::abs(k) < kSlack) {
        if (c < lo || c >= hi)
            last = first;
        return;
    }
    double from = (lo - c) / k - 0.5;
    double to = (hi - c) / k - 0.5;
    if (k < 0)
        std::swap(from, to);
    first = std::max(first, static_cast<int>(std::ceil(from - kSlack)));
    last = std::min(last, static_cast<int>(std::ceil(to - kSlack)));
}

} // namespace

QRect turnedCover(const QRect& part, const QTransform& toCanvas)
{
    if (part.isEmpty())
        return {};
    return toCanvas.mapRect(QRectF(part)).toAlignedRect();
}

void blendTurned(QImage& canvas, const QImage& image, const QRect& part, const QTransform& toCanvas)
{
    Q_ASSERT(canvas.format() == QImage::Format_ARGB32_Premultiplied);
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const QRect source = part.intersected(image.rect());
    bool invertible = false;
    const QTransform toImage = toCanvas.inverted(&invertible);
    if (source.isEmpty() || !invertible)
        return;
    if (toCanvas.type() <= QTransform::TxTranslate) {
        // An image that is only moved is laid on whole pixels, unfiltered, as the raster engine
        // lays it.
        blendMoved(canvas, image, source, QPoint(qRound(toCanvas.dx()), qRound(toCanvas.dy())));
        return;
    }
    const QRect rows = turnedCover(source, toCanvas).intersected(canvas.rect());
    const double stepX = toImage.m11(), stepY = toImage.m12();
    const auto fixedStepX = static_cast<int32_t>(stepX * kFixedOne);
    const auto fixedStepY = static_cast<int32_t>(stepY * kFixedOne);
    // Samples whose four pixels all lie in the image are read at once; at its edges the nearest
    // pixels in it are read instead, as the raster engine does.
    const auto lastX = static_cast<unsigned>(image.width() - 1);
    const auto lastY = static_cast<unsigned>(image.height() - 1);
    const uchar* pixels = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    uchar* target = canvas.bits();
    const qsizetype targetStride = canvas.bytesPerLine();
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        // Where the centre of the row's first pixel falls in the image.
        const QPointF start = toImage.map(QPointF(0.5, y + 0.5));
        int first = rows.left();
        int last = rows.right() + 1;
        narrow(start.x() - 0.5 * stepX, stepX, source.left(), source.right() + 1, first, last);
        narrow(start.y() - 0.5 * stepY, stepY, source.top(), source.bottom() + 1, first, last);
        if (first >= last)
            continue;
        // Sample positions are taken half a pixel back, so that a sample on a pixel's centre
        // reads that pixel alone.
        auto fx = static_cast<int32_t>((start.x() + first * stepX - 0.5) * kFixedOne);
        auto fy = static_cast<int32_t>((start.y() + first * stepY - 0.5) * kFixedOne);
        auto* out = reinterpret_cast<uint32_t*>(target + y * targetStride);
        for (int x = first; x < last; ++x, fx += fixedStepX, fy += fixedStepY) {
            const int x1 = fx >> 16, y1 = fy >> 16;
            uint64_t above = 0, below = 0;
            if (static_cast<unsigned>(x1) < lastX && static_cast<unsigned>(y1) < lastY) {
                const uchar* upper = pixels + y1 * stride + qsizetype{x1} * 4;
                std::memcpy(&above, upper, sizeof above);
                std::memcpy(&below, upper + stride, sizeof below);
            } else {
                above = edgePair(image, x1, y1);
                below = edgePair(image, x1, y1 + 1);
            }
            if ((above | below) == 0)
                continue;
            const auto dx = static_cast<uint32_t>(fx & 0xffff) >> kWeightShift;
            const auto dy = static_cast<uint32_t>(fy & 0xffff) >> kWeightShift;
            out[x] = sourceOver(out[x], interpolate(above, below, dx, dy));
        }
    }
}

} // namespace gaugectl
