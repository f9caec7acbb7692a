#pragma once

// Draws a look's digital readout (Readout in LookExtras.h): a box on the face with the value of one
// needle in it, beneath the needles. The readout changes with its needle, so a view keeps it apart
// from the static layers: ReadoutImage draws it once for each text it shows, and a view repaints
// only its box, only where a needle's move changes the text. A look without a readout (every
// stream's) never reaches this code. Internal to the library (exported for gaugequick and tests).

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/GaugeRenderer.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace gaugectl {

class GAUGECORE_EXPORT ReadoutPainter {
public:
    // The readout's box at size in logical pixels, its edges on device pixels at dpr; it may reach
    // outside (0, 0, size). Empty where the look has no readout.
    static QRectF box(const GaugeRenderer& renderer, const QSizeF& size, double dpr);
    // The part of the box within (0, 0, size), in whole logical pixels: what a view repaints.
    static QRect repaintRect(const GaugeRenderer& renderer, const QSize& size, double dpr);
    // Whether the readout shows another text at to than at from.
    static bool changes(const GaugeRenderer& renderer, double from, double to);
    // Draws the readout showing value, clipped to (0, 0, size). Nothing where the look has none.
    static void paint(QPainter& painter, const GaugeRenderer& renderer, const QSizeF& size, double value);
};

// One view's readout as an image of its box at one size and ratio, drawn anew only where the text,
// the look, the size or the ratio changed.
class GAUGECORE_EXPORT ReadoutImage {
public:
    // The readout of renderer showing value at size and dpr; null where the look has none.
    const QImage& image(const std::shared_ptr<const GaugeRenderer>& renderer, const QSize& size, double dpr, double value);
    // Where the image made last lies: its top left, logical.
    QPointF origin() const { return m_box.topLeft(); }
    // How many times an image has been drawn.
    int drawCount() const { return m_draws; }

private:
    std::shared_ptr<const GaugeRenderer> m_renderer;   // held, so that a look shown later is never taken for it
    QSize m_size;
    double m_dpr = 0;
    QRectF m_box;     // at m_size and m_dpr
    QImage m_ground;  // the box's fill and frame
    QFont m_font;     // the font where the text fits
    double m_room = 0;   // the width the text may take, device pixels
    QString m_text;
    QImage m_image;   // m_ground with m_text
    int m_draws = 0;
};

} // namespace gaugectl
