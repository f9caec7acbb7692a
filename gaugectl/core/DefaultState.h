#pragma once

// The look of a gauge that is given no stored state, a control without one or a widget without a
// look: a plain round dial from 0 to 100 with a needle named "Needle1", built here so that the
// library needs nobody's table of looks. Internal to the library (exported for the control).

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/format/GaugeState.h"

namespace gaugectl {

GAUGECORE_EXPORT gaugectl::format::GaugeState defaultGaugeState();

} // namespace gaugectl
