#pragma once

// Appends little-endian fields to a byte vector: the same fields as Reader reads, so that a writer
// can be read against its reader field for field. Standard library only.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace binfmt {

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}

    size_t position() const { return m_out.size(); }

    void u8(uint8_t value) { m_out.push_back(value); }
    void u16(uint16_t value) { put(value, 2); }
    void u32(uint32_t value) { put(value, 4); }
    void u64(uint64_t value) { put(value, 8); }
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(float value) { u32(std::bit_cast<uint32_t>(value)); }
    void f64(double value) { u64(std::bit_cast<uint64_t>(value)); }
    void bytes(std::span<const uint8_t> data) { m_out.insert(m_out.end(), data.begin(), data.end()); }
    void zeros(size_t count) { m_out.insert(m_out.end(), count, uint8_t { 0 }); }
    // Zeros up to the next multiple of `alignment` from the first byte.
    void padTo(size_t alignment) { zeros((alignment - m_out.size() % alignment) % alignment); }

    // Overwrites a field written earlier, such as a length known only once what it counts is written.
    void patchU16(size_t at, uint16_t value) { patch(at, value, 2); }
    void patchU32(size_t at, uint32_t value) { patch(at, value, 4); }

private:
    void put(uint64_t value, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            m_out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    void patch(size_t at, uint64_t value, size_t size)
    {
        assert(at <= m_out.size() && size <= m_out.size() - at);
        for (size_t i = 0; i < size; ++i)
            m_out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    std::vector<uint8_t>& m_out;
};

} // namespace binfmt
