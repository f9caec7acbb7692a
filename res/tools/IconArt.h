#pragma once

// The application icon: a round gauge drawn by the gauge control's own renderer, simplified so that
// it still reads at 16 pixels (a bold needle, few and heavy marks, no scale labels).

#include "gaugectl/format/GaugeState.h"

#include <QImage>

namespace res::tools {

// The needle value the icon shows: the needle stands up and to the right.
inline constexpr double kIconValue = 68.0;

// The gauge state drawn at `pixels` on a side. Large sizes keep the minor marks; small ones drop
// them, since they would only grey the face.
gaugectl::format::GaugeState iconGaugeState(int pixels);

// The icon, `pixels` square, in ARGB32 (not premultiplied), transparent outside the dial.
QImage renderIcon(int pixels);

} // namespace res::tools
