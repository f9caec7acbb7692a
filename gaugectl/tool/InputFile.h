#pragma once

// The file that a gauge-stream command reads: a single gauge state stream or a control-initialisation
// resource, told apart by their first bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gaugectl::tool {

enum class InputKind { Stream, Resource };

// A resource starts with a record whose message is 886 (or is the bare terminator); a stream starts
// with the format version 65536. Anything else is taken for a stream, so the stream reader explains
// what is wrong with it.
InputKind classifyInput(std::span<const uint8_t> bytes);

// Reads a whole regular file of at most 64 MiB; false with error set ("PATH: reason") otherwise.
bool readInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// The stream to work on: the whole file when it is a stream (a record number is then an error),
// or the stream of record `record` of a resource.
struct SelectedStream {
    std::span<const uint8_t> bytes;
    size_t offsetInFile = 0;
    std::string description;   // "record 3 (control 1003)" or "stream"
};
bool selectStream(std::span<const uint8_t> file, std::optional<size_t> record, SelectedStream& out, std::string& error);

} // namespace gaugectl::tool
