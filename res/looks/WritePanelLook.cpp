// panel-look ID OUT: writes the gauge state stream of the panel's gauge with control id ID (1000 to
// 1023), for examples and tests that load a look from a file or a Qt resource.

#include "gaugectl/format/GaugeStream.h"
#include "res/looks/PanelLooks.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    const long index = argc == 3 ? std::strtol(argv[1], nullptr, 10) - res::looks::kPanelFirstControlId : -1;
    if (index < 0 || index >= res::looks::kPanelGaugeCount) {
        (void)std::fprintf(stderr, "usage: panel-look ID OUT, with ID from %d to %d\n", res::looks::kPanelFirstControlId,
                           res::looks::kPanelFirstControlId + res::looks::kPanelGaugeCount - 1);
        return 2;
    }
    const std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(res::looks::panelGaugeState(static_cast<int>(index)));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    out.close();
    if (!out) {
        (void)std::fprintf(stderr, "panel-look: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
