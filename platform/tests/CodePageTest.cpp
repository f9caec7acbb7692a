// Wide text to the layer's 8-bit code page, UTF-8, and back.

#include "platform/win32/kernel/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string converted(const std::wstring& wide, int outBytes, int* result, BOOL* usedDefault = nullptr, const char* defaultChar = nullptr)
{
    std::string out(static_cast<size_t>(outBytes), '#');
    *result = WideCharToMultiByte(CP_THREAD_ACP, 0, wide.c_str(), -1, out.data(), outBytes, defaultChar, usedDefault);
    return out;
}

TEST(CodePageTest, ConvertsWithTheTerminatorAndFailsWhenTheBufferIsShort)
{
    struct Case {
        std::wstring wide;
        std::string utf8;   // without the terminator
    };
    const Case cases[] = {
        { L"", "" },
        { L"/usr/bin/browser  www.vorandel.example", "/usr/bin/browser  www.vorandel.example" },
        { L"caf\u00E9 \u4E2D \U0001F517", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x94\x97" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const int needed = static_cast<int>(c.utf8.size()) + 1;
        EXPECT_EQ(WideCharToMultiByte(CP_THREAD_ACP, 0, c.wide.c_str(), -1, nullptr, 0, nullptr, nullptr), needed);
        int result = 0;
        BOOL usedDefault = TRUE;
        const std::string exact = converted(c.wide, needed, &result, &usedDefault);
        EXPECT_EQ(result, needed);
        EXPECT_EQ(exact, c.utf8 + '\0');
        EXPECT_FALSE(usedDefault);
        // One byte short fails; no bytes at all would ask for the size instead.
        if (needed > 1) {
            converted(c.wide, needed - 1, &result);
            EXPECT_EQ(result, 0);
        }
    }
}

TEST(CodePageTest, CharactersTheCodePageLacksBecomeTheDefaultCharacter)
{
    const std::wstring wide = { L'a', static_cast<wchar_t>(0xD800), L'b', static_cast<wchar_t>(0x110000) };
    int result = 0;
    BOOL usedDefault = FALSE;
    std::string out = converted(wide, 16, &result, &usedDefault);
    EXPECT_EQ(out.substr(0, static_cast<size_t>(result)), std::string("a\xEF\xBF\xBD" "b\xEF\xBF\xBD", 8) + '\0');
    EXPECT_TRUE(usedDefault);
    out = converted(wide, 16, &result, &usedDefault, "?");
    EXPECT_EQ(out.substr(0, static_cast<size_t>(result)), std::string("a?b?") + '\0');

    // A count without the terminator converts just those characters; unknown code pages convert nothing.
    char buffer[8] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", 2, buffer, 8, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"abc", -1, buffer, 8, nullptr, nullptr), 0);
}

TEST(CodePageTest, Utf8RoundTripsAndInvalidBytesBecomeReplacements)
{
    const std::wstring text = L"mailto:caf\u00E9@\u4E2D.example \U0001F517";
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
    // A lone continuation byte, an overlong slash, an encoded surrogate and a cut-off sequence.
    EXPECT_EQ(platform::FromUtf8("a\x80" "b\xC0\xAF" "c\xED\xA0\x80" "d\xE4\xB8"), L"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd\uFFFD\uFFFD");
}

} // namespace
