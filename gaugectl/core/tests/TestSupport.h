#pragma once

// Shared by the gauge core's tests: the application object, the library's test looks as renderers
// and images, and image comparison.

#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/format/GaugeState.h"

#include <QImage>
#include <QSizeF>

#include <functional>

namespace gaugetest {

inline const QSizeF kGaugeSize(132, 127);

// Makes sure a QApplication exists (fonts and painting need one).
void ensureApplication();

// The stored state of test look id (1000 to 1023).
gaugectl::format::GaugeState panelState(int controlId);

// An image of logical size at dpr, transparent, with paint run on a painter over it.
QImage renderImage(const QSizeF& size, double dpr, const std::function<void(QPainter&)>& paint);
// The whole gauge, uncached.
QImage renderGauge(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr, double value);

// Pixels whose largest channel difference exceeds threshold, as a fraction of all pixels.
double differingFraction(const QImage& a, const QImage& b, int threshold);

// Test look 1000 with a second needle, "Needle2", after its own: shorter, all red and without an
// outline or a shadow, so that a pixel on it tells it from the first.
gaugectl::format::GaugeState twoNeedleState();
// Where a probe of a needle at value lies: on the needle, at radius (in U) from the pivot.
QPointF needleProbe(const gaugectl::format::GaugeState& state, const QSizeF& size, double value, double radius);
// Whether a pixel is the second needle's red.
bool isRed(QRgb pixel);

// The state with only the control layer and the elements for which keep returns true.
gaugectl::format::GaugeState stripped(gaugectl::format::GaugeState state, const std::function<bool(const gaugectl::format::Element&)>& keep);

} // namespace gaugetest
