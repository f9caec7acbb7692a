/*
 * Converts text between UTF-32 wide characters and UTF-8 bytes. Both encoders, ToUtf8 and
 * WideCharToMultiByte, test a character with isScalarValue and pass it to appendUtf8, which does
 * no checking itself. FromUtf8 decodes sequence by sequence and resumes one byte further after a
 * bad one. WideCharToMultiByte builds the whole result in a string before it measures the caller's
 * buffer, so a size query and a real conversion count alike.
 */
#include "platform/win32/kernel/CodePage.h"

#include <type_traits>
#include <cstring>
#include <cwchar>
#include <string>

// One wchar_t holds a whole code point, so nothing here joins or splits surrogate pairs.
static_assert(sizeof(wchar_t) == 4, "wide characters are UTF-32 on this desktop");

namespace {

bool isScalarValue(wchar_t c)
{
    // A negative wchar_t becomes a value above 0x10FFFF here and fails the range test.
    const auto v = static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
    return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

void appendUtf8(std::string& out, uint32_t v)
{
    if (v < 0x80) {
        out += static_cast<char>(v);
    } else if (v < 0x800) {
        out += static_cast<char>(0xC0 | (v >> 6));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        // U+20AC gives 0xE2, 0x82, 0xAC: the top four bits go into the lead byte, then six bits
        // into each of the two that follow.
        out += static_cast<char>(0xE0 | (v >> 12));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (v >> 18));
        out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    }
}

} // namespace

namespace platform {

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        appendUtf8(out, isScalarValue(c) ? static_cast<uint32_t>(c) : 0xFFFD);
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        uint32_t v = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // Tested before the loop reads ahead, so a sequence cut off by the end of the text is
        // invalid and not read past.
        bool valid = length != 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            v = (v << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not characters.
        static constexpr uint32_t kMinimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
        // The bytes C0 80 decode to 0, below the two-byte minimum of 0x80. Both become U+FFFD, as
        // the loop steps one byte and 80 cannot lead a sequence.
        if (valid && (v < kMinimum[length] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(v);
        i += static_cast<size_t>(length);
    }
    return out;
}

} // namespace platform

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, char* out, int outBytes,
                        const char* defaultChar, BOOL* usedDefault)
{
    if (codePage != CP_ACP && codePage != CP_THREAD_ACP && codePage != CP_UTF8)
        return 0;
    if (!wide || wideCount < -1 || outBytes < 0 || (outBytes > 0 && !out))
        return 0;
    // -1 takes the text with its terminator, as the terminator is converted too.
    const size_t count = wideCount == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideCount);

    std::string converted;
    bool replaced = false;
    for (size_t i = 0; i < count; ++i) {
        if (isScalarValue(wide[i])) {
            appendUtf8(converted, static_cast<uint32_t>(wide[i]));
            continue;
        }
        replaced = true;
        if (defaultChar)
            converted += defaultChar;
        else
            appendUtf8(converted, 0xFFFD);
    }
    // Set before the size checks, so a size query or a too small buffer reports replacements as
    // well.
    if (usedDefault)
        *usedDefault = replaced ? TRUE : FALSE;
    if (outBytes == 0)
        return static_cast<int>(converted.size());
    if (converted.size() > static_cast<size_t>(outBytes))
        return 0;
    // As WideCharToMultiByte: the bytes converted, the terminator among them only when the input held one.
    std::memcpy(out, converted.data(), converted.size()); // NOLINT(bugprone-not-null-terminated-result)
    return static_cast<int>(converted.size());
}
