#pragma once

/// @file
/// Reads a whole file of bounded size, for the readers of looks and streams: only a regular file is
/// read, and never more than the cap, whatever size the file claims. Standard library and POSIX only.

#include "binfmt/Result.h"
#include "gaugectl/format/GaugeFormatExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gaugectl::format {

/// The most bytes a look or stream file may hold: far above any look, far below what would strain
/// the reader's memory.
inline constexpr size_t kMaxFileSize = size_t { 64 } * 1024 * 1024;

/// The bytes of the regular file at path, at most cap of them. A directory, FIFO, device or socket
/// is refused before anything is read from it (a FIFO is opened without waiting for a writer), so
/// that no reader blocks on a pipe or reads a device without end. The error is the reason alone, as
/// the system gives it ("Permission denied") or as this reader does ("not a regular file but a
/// FIFO", "larger than 64 MiB"); the caller names the path.
GAUGEFORMAT_EXPORT binfmt::Result<std::vector<uint8_t>, std::string> readBoundedFile(const std::string& path,
                                                                                   size_t cap = kMaxFileSize);

/// Why the file at path is not one to read or replace: "not a regular file but a FIFO" and the
/// like; empty where it is a regular file (or a link to one) or where nothing is there.
GAUGEFORMAT_EXPORT std::string notRegularFile(const std::string& path);

} // namespace gaugectl::format
