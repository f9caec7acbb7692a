/*
 * Turns the table of looks into the panel's resource: a gauge's state is written to a stream,
 * wrapped as control record data under its id, and the collected entries are joined by
 * writeDlgInit().
 */
#include "res/looks/PanelDlgInit.h"

#include "gaugectl/format/GaugeStream.h"

#include <cassert>

namespace res::looks {

std::vector<uint8_t> writePanelDlgInit()
{
    std::vector<binfmt::DlgInitEntry> entries;
    for (int i = 0; i < kPanelGaugeCount; ++i) {
        const auto stream = gaugectl::format::writeGaugeState(panelGaugeState(i));
        entries.push_back({ static_cast<uint16_t>(kPanelFirstControlId + i), binfmt::kDlgInitOleControl,
                            binfmt::oleControlRecordData(stream) });
    }
    auto resource = binfmt::writeDlgInit(entries);
    assert(resource.size() == kPanelDlgInitSize);
    return resource;
}

} // namespace res::looks
