// panel-dlginit OUT: writes the gauge panel's control-initialisation resource, which the program's
// resources embed.

#include "res/looks/PanelDlgInit.h"

#include <cstdio>
#include <fstream>

// Builds the resource in memory, writes it to the single path given and returns 0, or 2 on
// failure.
int main(int argc, char** argv)
{
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s OUT\n", argc > 0 ? argv[0] : "panel-dlginit");
        return 2;
    }
    const std::vector<uint8_t> resource = res::looks::writePanelDlgInit();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));
    // Closing flushes buffered bytes, so the check below also covers a failed open and a late
    // write error.
    out.close();
    if (!out) {
        (void)std::fprintf(stderr, "panel-dlginit: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
