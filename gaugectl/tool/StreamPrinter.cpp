/*
 * Prints one text line for each section or field reported to it. A section call sets the base from
 * which the following fields' relative offsets are counted, so it has to come before the fields
 * that belong to it. The helpers turn values into text and pad the columns.
 */
#include "StreamPrinter.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace gaugectl::tool {

namespace {

template <typename Float>
std::string shortest(Float value)
{
    std::array<char, 64> buffer {};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

// digits is a minimum filled with zeros, not a limit: 10 with 2 digits gives 0A.
std::string hex(uint32_t value, int digits)
{
    std::array<char, 16> buffer {};
    (void)std::snprintf(buffer.data(), buffer.size(), "%0*X", digits, static_cast<unsigned>(value));
    return buffer.data();
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control bytes; the cast keeps them as text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            out += "\\x" + hex(byte, 2);
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

std::string typeName(const gaugectl::format::FieldValue& value)
{
    // Indexed by the variant's alternative number, so the names must keep the order of
    // FieldValue's alternatives, and a new alternative needs its name here.
    static constexpr std::array<const char*, 6> kNames { "u32", "float", "double", "argb", "text", "bytes" };
    return kNames[value.index()];
}

// Text longer than width is kept whole, which shifts the rest of its line rather than losing
// characters.
std::string padded(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string rightAligned(size_t number, size_t width)
{
    std::string text = std::to_string(number);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

} // namespace

std::string formatFieldValue(const gaugectl::format::FieldValue& value)
{
    struct Format {
        std::string operator()(uint32_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return shortest(v); }
        std::string operator()(double v) const { return shortest(v); }
        std::string operator()(gaugectl::format::ColourValue v) const { return hex(v.argb, 8); }
        std::string operator()(std::string_view v) const { return quoted(v); }
        std::string operator()(std::span<const uint8_t> v) const
        {
            std::string out;
            for (const uint8_t b : v)
                out += (out.empty() ? "" : " ") + hex(b, 2);
            return out;
        }
    };
    return std::visit(Format {}, value);
}

void StreamPrinter::section(size_t offset, std::string_view title)
{
    m_sectionStart = offset;
    m_out << rightAligned(offset, 6) << ' ' << title << '\n';
}

void StreamPrinter::field(size_t offset, std::string_view name, const gaugectl::format::FieldValue& value)
{
    // offset must not lie before the section's start, or the unsigned difference wraps. In a
    // section at 100, a field at 108 shows 108 and then +8.
    m_out << rightAligned(offset, 6) << " +" << padded(std::to_string(offset - m_sectionStart), 5)
          << padded(typeName(value), 7) << padded(std::string(name), 26) << formatFieldValue(value) << '\n';
}

} // namespace gaugectl::tool
