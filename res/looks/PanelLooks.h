#pragma once

// The twenty-four looks of the gauge panel: what tells each gauge apart, and the complete gauge
// state of each, built from that table. The program's own data, not the gauge control's: the
// resources, tools, tests and benchmarks use it; the installed gauge library does not hold it.
// Standard library and the stream format only.

#include "gaugectl/format/GaugeState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace res::looks {

constexpr int kPanelGaugeCount = 24;
constexpr uint16_t kPanelFirstControlId = 1000;
constexpr size_t kPanelStreamSize = 1496;   // every panel stream has this size

// Full dials sweep 300 degrees; quarter dials are a dial cut in four across four gauges; arc dials
// show half a circle or less.
enum class GaugeFamily { Full, Quarter, Arc };

// Dial rectangle in percent of the root: left and width of its width, top and height of its height.
struct DialRect {
    float left = 0, top = 0, width = 0, height = 0;
};

struct PanelLook {
    uint16_t controlId = 0;
    GaugeFamily family = GaugeFamily::Full;
    DialRect dial;
    double startAngle = 0;   // degrees from straight down, clockwise
    double sweep = 0;        // degrees, clockwise
    uint32_t styleIndex = 0; // stored in full dials' backgrounds; 3 in the other families
};

// The table, in control id order (index 0 is control 1000).
const std::array<PanelLook, kPanelGaugeCount>& panelGaugeLooks();

// index is 0 to kPanelGaugeCount - 1, the gauge with control id 1000 + index.
const PanelLook& panelGaugeLook(int index);
GaugeFamily panelGaugeFamily(int index);
bool isFullDial(GaugeFamily family);

// The complete stored state of gauge index, length and trailer filled: the stream that
// writeGaugeState() makes of it is the gauge's kPanelStreamSize bytes in the panel's resource.
gaugectl::format::GaugeState panelGaugeState(int index);

} // namespace res::looks
