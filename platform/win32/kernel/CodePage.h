#pragma once

// Conversion of wide text to the 8-bit text of a code page.
//
// The layer's ANSI and thread code pages are UTF-8, the encoding of command lines and file names on
// this desktop. Wide characters are UTF-32 here; a value that is no Unicode scalar (a surrogate, or
// above U+10FFFF) is a character the code page lacks and becomes the default character, U+FFFD.

#include "platform/win32/Types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

// Converts `wideCount` characters of `wide` (-1: up to and including its terminator) into `out`,
// which holds `outBytes` bytes. Returns the number of bytes written, or with `outBytes` 0 the number
// needed. Returns 0 when `out` is too small or the code page is unknown; nothing is then promised
// about the contents of `out`. `defaultChar`, when given, replaces characters the code page lacks;
// `usedDefault`, when given, tells whether any was replaced.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, char* out, int outBytes,
                        const char* defaultChar, BOOL* usedDefault);

#include <string>
#include <string_view>

namespace platform {

// Wide text as UTF-8 and back, for the desktop's interfaces; what cannot be converted becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

} // namespace platform
