#pragma once

/// @file
/// One shape for every refusal of a binary format: a message that names the rule broken and the
/// offset where it broke, and a Result that holds either a value or that error. Standard library only.

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

/// Binary formats: a bounded little-endian reader and writer, and the error shape they share.
namespace binfmt {

/// Why a binary format refused its input, and where.
struct Error {
    std::string message;   ///< "gauge state: name not ended by NUL at offset 745"
    size_t offset = 0;     ///< of the byte where the rule broke, from the first byte of what was read
};

/// The error "<format>: <rule> at offset <offset>".
inline Error makeError(std::string_view format, std::string_view rule, size_t offset)
{
    std::string message;
    message.reserve(format.size() + rule.size() + 32);
    message.append(format).append(": ").append(rule).append(" at offset ").append(std::to_string(offset));
    return { std::move(message), offset };
}

/// A value, or the error that kept it from being made. Readers of other kinds of input (a text form
/// that names a path, not an offset) bring their own error type.
template <typename T, typename E = Error>
class Result {
public:
    /// A result that holds value.
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    /// A result that holds error.
    Result(E error) : m_data(std::in_place_index<1>, std::move(error)) {}

    /// Whether the result holds a value.
    bool ok() const { return m_data.index() == 0; }
    /// ok().
    explicit operator bool() const { return ok(); }

    /// The value; only where ok().
    const T& value() const&
    {
        assert(ok());
        return *std::get_if<0>(&m_data);
    }
    /// The value; only where ok().
    T& value() &
    {
        assert(ok());
        return *std::get_if<0>(&m_data);
    }
    /// The value, moved out; only where ok().
    T&& value() &&
    {
        assert(ok());
        return std::move(*std::get_if<0>(&m_data));
    }
    /// The error; only where not ok().
    const E& error() const
    {
        assert(!ok());
        return *std::get_if<1>(&m_data);
    }

private:
    std::variant<T, E> m_data;
};

} // namespace binfmt
