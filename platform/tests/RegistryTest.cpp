// The registry view of the desktop's associations, in a desktop of the test's own.

#include "platform/win32/registry/Registry.h"

#include "platform/tests/DesktopSandbox.h"
#include "platform/tests/Recording.h"
#include "platform/win32/kernel/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Asks for the sandbox before the suite's first test, ahead of the registry calls made here.
    static void SetUpTestSuite() { testsupport::Sandbox(); }
    // Runs after each test, also after a failed ASSERT, so a key left open shows up in the test
    // that opened it.
    void TearDown() override { EXPECT_EQ(platform::OpenRegistryKeyCount(), 0); }

    // The default value of a key under the classes root, or the failure status as text.
    static std::wstring valueOf(const std::wstring& path)
    {
        HKEY key = nullptr;
        LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key);
        // Open and query failures give different texts, which lets a test tell a missing key from
        // a key without a value: both carry status 2.
        if (status != ERROR_SUCCESS)
            return L"open failed " + std::to_wstring(status);
        WCHAR value[520];
        LONG size = sizeof value;
        status = RegQueryValueW(key, nullptr, value, &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return L"query failed " + std::to_wstring(status);
        // The size is in bytes and counts the NUL: "recbrowser.desktop" has 18 characters, so 19 *
        // sizeof(WCHAR) is expected.
        EXPECT_EQ(size, static_cast<LONG>((std::wcslen(value) + 1) * sizeof(WCHAR)));
        return value;
    }

    static std::wstring recorder() { return platform::FromUtf8(testsupport::RecorderPath()); }
};

TEST_F(RegistryTest, WebPagesNameTheDefaultApplicationAndItsOpenCommand)
{
    const std::wstring out = platform::FromUtf8(testsupport::Sandbox().out);
    EXPECT_EQ(valueOf(L".htm"), L"recbrowser.desktop");
    // The lookup has to ignore case, for extensions here and for the parts of a key path below.
    EXPECT_EQ(valueOf(L".HTML"), L"recbrowser.desktop");
    // The recorder takes the output file as its first argument, so what replaces %1 is the first
    // thing it records.
    EXPECT_EQ(valueOf(L"recbrowser.desktop\\shell\\open\\command"), recorder() + L" " + out + L"/browser \"%1\"");
    EXPECT_EQ(valueOf(L"recbrowser.desktop\\Shell\\Open\\Command"), recorder() + L" " + out + L"/browser \"%1\"");
    // The keys on the way exist without values; other keys do not exist.
    EXPECT_EQ(valueOf(L"recbrowser.desktop"), L"query failed 2");
    EXPECT_EQ(valueOf(L"recbrowser.desktop\\shell\\open"), L"query failed 2");
    EXPECT_EQ(valueOf(L"recbrowser.desktop\\shell\\print\\command"), L"open failed 2");
    EXPECT_EQ(valueOf(L"missing.desktop\\shell\\open\\command"), L"open failed 2");
    EXPECT_EQ(valueOf(L".no-such-extension"), L"open failed 2");
    EXPECT_EQ(valueOf(L""), L"open failed 2");
}

TEST_F(RegistryTest, ExecLinesBecomeCommandLinesOfWinExecsRules)
{
    // The desktop file's own path appears inside the conv-codes command, so that expected value is
    // built at run time.
    const std::wstring entry = platform::FromUtf8(testsupport::Sandbox().root) + L"/data/applications/conv-codes.desktop";
    struct Case {
        const wchar_t* id;
        std::wstring command;
    };
    // %1 stays in the command for the caller to fill. It is quoted where it stands alone but not
    // inside --url=%1, and a line without a place for a target, such as --version, gets none.
    const Case cases[] = {
        { L"conv-quoted.desktop", recorder() + L" \"two words\" --flag=%x \"%1\"" },
        { L"conv-codes.desktop", recorder() + L" --icon linkicon \"--name=Rec Name\" " + entry + L" --url=%1" },
        { L"conv-noicon.desktop", recorder() + L" \"%1\"" },
        { L"conv-nofile.desktop", recorder() + L" --version" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.id));
        EXPECT_EQ(valueOf(std::wstring(c.id) + L"\\shell\\open\\command"), c.command);
    }
}

TEST_F(RegistryTest, ProgramsForATerminalRunInTheTerminalEmulatorOrHaveNoCommand)
{
    // A copy, since setenv below may invalidate the text that getenv points to.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string bin = testsupport::Sandbox().root + "/terminal-bin";
    // The test reads the command and starts nothing, so an executable stub is enough.
    testsupport::WriteFile(bin + "/x-terminal-emulator", "#!/bin/sh\n", true);
    // With no emulator on the PATH the key still opens but has no value, so status 2 comes from
    // the query and not from the open.
    setenv("PATH", (testsupport::Sandbox().root + "/empty-bin").c_str(), 1);
    EXPECT_EQ(valueOf(L"conv-terminal.desktop\\shell\\open\\command"), L"query failed 2");
    // The second answer differs from the first, so the search has to follow the current PATH and
    // not a remembered result.
    setenv("PATH", bin.c_str(), 1);
    EXPECT_EQ(valueOf(L"conv-terminal.desktop\\shell\\open\\command"), L"x-terminal-emulator -e " + recorder() + L" --in-terminal \"%1\"");
    // The checks above are EXPECT, so a failure still gets here and later tests keep their PATH.
    setenv("PATH", path.c_str(), 1);
}

TEST_F(RegistryTest, KeysOpenRelativeToOpenKeysAndTheViewIsReadOnly)
{
    HKEY app = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"recbrowser.desktop", 0, KEY_READ, &app), ERROR_SUCCESS);
    HKEY command = nullptr;
    ASSERT_EQ(RegOpenKeyExW(app, L"shell\\open\\command", 0, KEY_QUERY_VALUE, &command), ERROR_SUCCESS);
    // A key opened through another counts as a key of its own and needs its own close.
    EXPECT_EQ(platform::OpenRegistryKeyCount(), 2);

    // The value of a subkey, the size asked for, and a buffer one character short.
    LONG size = 0;
    EXPECT_EQ(RegQueryValueW(app, L"shell\\open\\command", nullptr, &size), ERROR_SUCCESS);
    const auto needed = size;
    EXPECT_EQ(needed % static_cast<LONG>(sizeof(WCHAR)), 0);
    // Filled with # so that the NUL checked at the end must come from the query.
    std::wstring buffer(static_cast<size_t>(needed) / sizeof(WCHAR), L'#');
    // One character short: the call has to fail and put the full size back in `size`, which is
    // what a caller needs for a second try.
    size = needed - static_cast<LONG>(sizeof(WCHAR));
    EXPECT_EQ(RegQueryValueW(command, nullptr, buffer.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    size = needed;
    EXPECT_EQ(RegQueryValueW(command, nullptr, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(buffer.back(), L'\0');

    HKEY writable = nullptr;
    // valueOf opens .htm with KEY_QUERY_VALUE alone; the added bit is what gets the open refused,
    // and the handle stays null.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_QUERY_VALUE | 0x0002, &writable), ERROR_ACCESS_DENIED);
    EXPECT_EQ(writable, nullptr);

    EXPECT_EQ(RegCloseKey(command), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(app), ERROR_SUCCESS);
    // `app` is already closed, so a stale handle has to be recognised and answered with an error.
    EXPECT_EQ(RegCloseKey(app), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueW(app, nullptr, buffer.data(), &size), ERROR_INVALID_HANDLE);
}

} // namespace
