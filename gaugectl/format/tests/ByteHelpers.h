#pragma once

// Little-endian peeks and pokes for tests that check or damage bytes at fixed offsets.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace testbytes {

inline uint16_t u16At(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

inline uint32_t u32At(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8
        | static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

inline float f32At(std::span<const uint8_t> b, size_t at)
{
    const uint32_t bits = u32At(b, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline double f64At(std::span<const uint8_t> b, size_t at)
{
    const uint64_t bits = u32At(b, at) | static_cast<uint64_t>(u32At(b, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace testbytes
