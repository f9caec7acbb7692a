#pragma once

// Writes icon images as an icon file stores them: device-independent bitmaps at 4, 8 or 32 bits
// per pixel with their AND mask, or PNG, gathered in one icon file.

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace res::tools {

// A palette of at most `colours` entries for the opaque pixels of image (median cut over the
// colours weighted by how often they occur). Entry 0 is black, which transparent pixels use.
std::vector<QRgb> medianCutPalette(const QImage& image, int colours);

// The image as a bitmap of an icon file: a 40-byte BITMAPINFOHEADER whose height counts the colour
// rows and the mask rows, the palette (4 and 8 bits), the colour rows bottom-up, then the 1-bit AND
// mask. A pixel is transparent, with its mask bit set, when its alpha is under half. At 4 and 8 bits
// the palette is the image's own (median cut) and the other pixels are opaque in its nearest
// colour; at 32 bits they keep their alpha.
std::vector<uint8_t> encodeIconBitmap(const QImage& image, int bitCount);

// The image as PNG, for the 256-pixel image of an icon file.
std::vector<uint8_t> encodePng(const QImage& image);

struct IconFileImage {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<uint8_t> data;   // as encodeIconBitmap or encodePng made it
};

// An icon file: the 6-byte header, a 16-byte entry per image, then the images in that order.
std::vector<uint8_t> writeIconFile(const std::vector<IconFileImage>& images);

} // namespace res::tools
