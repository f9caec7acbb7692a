#include "gaugectl/core/GaugeVersion.h"

namespace gaugectl {

// Compiled into the library, so that this is the version of the library loaded, not of the headers
// a program was built with.
const char* version() noexcept
{
    return VORANDEL_GAUGE_VERSION_STR;
}

} // namespace gaugectl
