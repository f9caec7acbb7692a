#pragma once

// How well a rendered gauge reads, measured from its pixels: how much face a scale label keeps
// between its ink and anything else, and how much of the needle stands out from the face.
//
// An element's pixels are found by rendering the gauge twice with that element's stored colours
// turned black and then white (each keeping its alpha): where the two renders differ, the element
// shows, and by how much tells its coverage.

#include "gaugectl/format/GaugeState.h"

#include <QRgb>
#include <QSizeF>
#include <QString>

namespace gaugetest {

// The pixel of least clearance: the device pixels of face between a label's ink and the nearest
// thing that is not face (rim, marks, range band, the control's edge, another label). The scale
// background, the pale track under the marks, is printed on the face and counts as face. 0 where
// they touch, -1 where they overlap.
struct LabelClearance {
    int pixels = 0;
    QString label;   // the label where it is smallest
    QString what;    // what it comes closest to there: "edge" (of the face), "marks", "band" or "label"
    bool roomy = true;   // whether the renderer found room for every label at its smallest size
};
LabelClearance smallestLabelClearance(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr);

// The height in device pixels of the labels' tallest figure: the tallest run of label ink (as the
// clearance counts it) joined up through its neighbours, diagonal ones too.
int labelDigitHeight(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr);

// The window's colour on a light desktop, which the gauges stand on.
constexpr QRgb kBackdrop = 0xFFEFEFEF;

// The share of the needle's cross-sections, one every device pixel along its visible length, in
// which some pixel reaches 3:1 contrast (WCAG 2.1) with what lies beneath it without the needle.
// The gauge is laid over backdrop, the window's colour, where it is transparent.
double needleContrastShare(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr, double value,
                           QRgb backdrop = kBackdrop);
// The least share over needle positions spread across the scale.
double leastNeedleContrastShare(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr,
                                QRgb backdrop = kBackdrop);

// WCAG 2.1 contrast ratio of two opaque colours.
double contrastRatio(QRgb a, QRgb b);

} // namespace gaugetest
