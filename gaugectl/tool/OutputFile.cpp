#include "OutputFile.h"

#include <sys/stat.h>

namespace gaugestream {

bool checkOutputFile(const std::string& out, std::string& error)
{
    struct stat info {};
    if (::stat(out.c_str(), &info) != 0) {
        // A name that does not exist yet is made; any other failure is the writer's to report.
        return true;
    }
    if (S_ISREG(info.st_mode))
        return true;
    const char* kind = S_ISDIR(info.st_mode) ? "a directory"
        : S_ISFIFO(info.st_mode)             ? "a FIFO"
        : S_ISCHR(info.st_mode)              ? "a character device"
        : S_ISBLK(info.st_mode)              ? "a block device"
        : S_ISSOCK(info.st_mode)             ? "a socket"
                                             : "of an unknown kind";
    error = out + ": not a regular file but " + std::string(kind)
        + "; it is not replaced (give a regular file, or - for standard output)";
    return false;
}

} // namespace gaugestream
