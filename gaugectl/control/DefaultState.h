#pragma once

// The look of a gauge control that is given no stored state: a plain round dial from 0 to 100 with
// a needle named "Needle1", built here so that the control needs nobody's table of looks.

#include "gaugectl/format/GaugeState.h"

namespace gaugectl {

gaugectl::format::GaugeState defaultGaugeState();

} // namespace gaugectl
