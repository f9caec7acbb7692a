#pragma once

// Reads little-endian fields from bytes and never past a bound. Every read checks what is left; the
// first failure sticks, and every later read is a no-op that returns zero or an empty span, so a
// caller may read a group of fields and test failed() once before it acts on their values. A part
// of known length is read through sub(), a reader limited to that part. Standard library only.

#include "binfmt/Result.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace binfmt {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

class Reader {
public:
    // format names what is read in error messages ("gauge state") and must outlive the reader (a
    // string literal does); offsets count from the first byte of bytes.
    explicit Reader(std::span<const uint8_t> bytes, std::string_view format = "data")
        : m_bytes(bytes), m_end(bytes.size()), m_format(format)
    {
    }

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos == m_end; }
    bool failed() const { return m_error.has_value(); }
    // The first failure; only after failed().
    const Error& error() const { return *m_error; }

    // Records the broken rule unless an earlier one was recorded.
    void fail(std::string_view rule, size_t offset)
    {
        if (!m_error)
            m_error = makeError(m_format, rule, offset);
    }
    void fail(std::string_view rule) { fail(rule, m_pos); }

    // Each reads the field named `field` at the position and moves past it. Too few bytes left is
    // the failure "stream ends inside <field>".
    uint8_t u8(std::string_view field = "a field") { return static_cast<uint8_t>(read(1, field)); }
    uint16_t u16(std::string_view field = "a field") { return static_cast<uint16_t>(read(2, field)); }
    uint32_t u32(std::string_view field = "a field") { return static_cast<uint32_t>(read(4, field)); }
    uint64_t u64(std::string_view field = "a field") { return read(8, field); }
    int32_t i32(std::string_view field = "a field") { return static_cast<int32_t>(u32(field)); }
    float f32(std::string_view field = "a field") { return std::bit_cast<float>(u32(field)); }
    double f64(std::string_view field = "a field") { return std::bit_cast<double>(u64(field)); }

    std::span<const uint8_t> bytes(size_t count, std::string_view field = "a field")
    {
        if (!take(count, field))
            return {};
        return m_bytes.subspan(m_pos - count, count);
    }

    template <size_t N>
    std::array<uint8_t, N> array(std::string_view field = "a field")
    {
        std::array<uint8_t, N> out {};
        const auto part = bytes(N, field);
        if (part.size() == N)
            std::copy(part.begin(), part.end(), out.begin());
        return out;
    }

    void skip(size_t count, std::string_view field = "a field") { take(count, field); }

    // The bytes up to the next NUL, which is consumed too; the failure "<field> not ended by NUL"
    // when no NUL comes before the bound.
    std::span<const uint8_t> untilNul(std::string_view field)
    {
        if (failed())
            return {};
        for (size_t at = m_pos; at < m_end; ++at) {
            if (m_bytes[at] == 0) {
                const auto part = m_bytes.subspan(m_pos, at - m_pos);
                m_pos = at + 1;
                return part;
            }
        }
        fail(std::string(field) + " not ended by NUL");
        return {};
    }

    // The next 32-bit word without consuming it; nullopt when fewer than four bytes are left or the
    // reader has failed.
    std::optional<uint32_t> peekU32() const
    {
        if (failed() || remaining() < 4)
            return std::nullopt;
        return static_cast<uint32_t>(decode(m_pos, 4));
    }

    // A reader of the next count bytes, which this reader moves past. Its positions count from the
    // same first byte as this reader's; it fails on its own and leaves this reader as it is.
    Reader sub(size_t count, std::string_view field = "a field")
    {
        Reader part(m_bytes, m_format);
        part.m_pos = m_pos;
        part.m_end = m_pos;
        if (take(count, field))
            part.m_end = m_pos;
        else
            part.m_error = m_error;
        return part;
    }

private:
    bool take(size_t count, std::string_view field)
    {
        if (failed())
            return false;
        if (count > remaining()) {
            fail("stream ends inside " + std::string(field));
            return false;
        }
        m_pos += count;
        return true;
    }

    uint64_t read(size_t size, std::string_view field)
    {
        if (!take(size, field))
            return 0;
        return decode(m_pos - size, size);
    }

    uint64_t decode(size_t at, size_t size) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= static_cast<uint64_t>(m_bytes[at + i]) << (8 * i);
        return value;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    size_t m_end = 0;
    std::string_view m_format;
    std::optional<Error> m_error;
};

namespace detail {

template <typename Read>
auto fieldAt(std::span<const uint8_t> bytes, size_t at, Read read) -> std::optional<decltype(read(std::declval<Reader&>()))>
{
    if (at > bytes.size())
        return std::nullopt;
    Reader in(bytes.subspan(at));
    const auto value = read(in);
    if (in.failed())
        return std::nullopt;
    return value;
}

} // namespace detail

// A field at a fixed offset, for code that checks a layout at known places; nullopt when the field
// reaches past the end.
inline std::optional<uint16_t> u16At(std::span<const uint8_t> bytes, size_t at)
{
    return detail::fieldAt(bytes, at, [](Reader& in) { return in.u16(); });
}

inline std::optional<uint32_t> u32At(std::span<const uint8_t> bytes, size_t at)
{
    return detail::fieldAt(bytes, at, [](Reader& in) { return in.u32(); });
}

inline std::optional<float> f32At(std::span<const uint8_t> bytes, size_t at)
{
    return detail::fieldAt(bytes, at, [](Reader& in) { return in.f32(); });
}

inline std::optional<double> f64At(std::span<const uint8_t> bytes, size_t at)
{
    return detail::fieldAt(bytes, at, [](Reader& in) { return in.f64(); });
}

} // namespace binfmt
