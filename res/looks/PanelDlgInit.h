#pragma once

// The gauge panel's control-initialisation resource, written from the table of its looks: one OLE
// control record per gauge, control ids 1000 to 1023, each holding the gauge's stream.

#include "res/looks/PanelLooks.h"

#include "binfmt/DlgInit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace res::looks {

constexpr size_t kPanelDlgInitSize = 36194;   // the panel's resource, 24 records and the zero

static_assert(kPanelDlgInitSize
              == kPanelGaugeCount * (binfmt::kDlgInitRecordHeaderSize + binfmt::kOleControlLeadSize + kPanelStreamSize)
                  + binfmt::kDlgInitTerminatorSize);

// The resource, record n holding the stream that writeGaugeState() makes of panelGaugeState(n).
std::vector<uint8_t> writePanelDlgInit();

} // namespace res::looks
