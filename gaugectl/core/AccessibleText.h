#pragma once

// What assistive technology reads of a gauge, the same for every view of one (the widget and the
// Qt Quick item): its value text and its description. Internal to the library (exported for
// gaugequick and tests).

#include "gaugectl/core/GaugeCoreExport.h"

#include <QString>

namespace gaugectl {

class GaugeModel;

// The value of the `value` needle as a plain number; empty while no look is shown.
GAUGECORE_EXPORT QString accessibleValue(const GaugeModel& model);

// The value with the scale ("42 on a scale of 0 to 100"), or, for a look of several needles, each
// needle's ("Needle1 at 42, Needle2 at 60, on a scale of 0 to 100"). Where the look's labels write
// values with a text of their own, the description writes them so too ("72 rpm x100"), with the
// decimals the value needs rather than rounded to the labels' own; where a needle stands in a zone,
// it says which ("72 rpm x100, warning zone, on a scale of ...", needles then parted by
// semicolons). Empty while no look is shown.
GAUGECORE_EXPORT QString accessibleDescription(const GaugeModel& model);

} // namespace gaugectl
