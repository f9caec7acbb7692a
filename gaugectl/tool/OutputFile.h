#pragma once

// Where a gauge-stream command may write. A command writes a file whole or not at all, by
// renaming a finished file over the old one; that would put a regular file in place of a device or
// a FIFO, so an output that exists and is not a regular file is refused. "-" is standard output.

#include <string>

namespace gaugectl::tool {

// The output name that stands for standard output.
inline constexpr const char* kStandardOutput = "-";

// True where out may be written: it does not exist yet, or it is a regular file (or a link to
// one). False with error set ("OUT: not a regular file but a character device; ...") otherwise.
bool checkOutputFile(const std::string& out, std::string& error);

} // namespace gaugectl::tool
