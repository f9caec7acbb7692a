#pragma once

// Lays a turned image over another with bilinear filtering, as QPainter's smooth transform does,
// but only over the pixels the turned image covers and without the raster engine's general
// machinery (clip, spans, a painter's state), which costs several times the sampling itself on
// the small images of a needle. Internal to the library.

#include <QImage>
#include <QRect>
#include <QTransform>

namespace gaugectl {

// Lays part of image over canvas, source over, through toCanvas, which maps the image's pixel
// coordinates (the top left corner of pixel (0, 0) at the origin) to the canvas's; it must be
// invertible. Both images are Format_ARGB32_Premultiplied. A canvas pixel is drawn where its
// centre falls inside part, from the four nearest pixels of image (clamped to its edges) weighed
// by 256ths of a pixel; a pixel of image beyond part may be read, so part should hold a
// transparent border. Nothing where part is empty.
void blendTurned(QImage& canvas, const QImage& image, const QRect& part, const QTransform& toCanvas);

// The canvas pixels that blendTurned() may draw for part through toCanvas.
QRect turnedCover(const QRect& part, const QTransform& toCanvas);

} // namespace gaugectl
