#pragma once

// Little-endian fields in byte buffers, as resources and icon files store them. Standard library
// only, so that the std-only parts of the layer and the build-time tools can use it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// The caller has checked that the field lies inside bytes.
inline uint16_t readLe16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline uint32_t readLe32(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
        | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The low 16 bits of value.
inline void appendLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void appendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    appendLe16(out, value & 0xFFFF);
    appendLe16(out, value >> 16);
}

} // namespace platform
