#include "OutputFile.h"

#include "gaugectl/format/BoundedFile.h"

namespace gaugectl::tool {

bool checkOutputFile(const std::string& out, std::string& error)
{
    // A name that does not exist yet is made; any failure but the kind is the writer's to report.
    const std::string reason = gaugectl::format::notRegularFile(out);
    if (reason.empty())
        return true;
    error = out + ": " + reason + "; it is not replaced (give a regular file, or - for standard output)";
    return false;
}

} // namespace gaugectl::tool
