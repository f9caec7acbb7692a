// The stand-in modules of the layer's Windows directory.

#include "platform/win32/kernel/Module.h"
#include "platform/win32/user/Painting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length returned on success leaves out the terminator, so it has to stay below MAX_PATH.
std::wstring windowsDirectory()
{
    WCHAR buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, MAX_PATH);
    return buffer;
}

TEST(ModuleTest, WindowsDirectoryReportsTheSizeItNeeds)
{
    const std::wstring directory = windowsDirectory();
    const auto length = static_cast<UINT>(directory.size());
    WCHAR small[4] = { L'x', L'x', L'x', L'x' };
    // The buffer must be too small for the call to report a size. A directory of 3 characters
    // would just fit in 4 with its terminator, so then only 1 is offered. With 10 characters, 4
    // are offered and 11 comes back, terminator included; offering those 11 then succeeds and
    // returns 10.
    EXPECT_EQ(GetWindowsDirectoryW(small, length < 4 ? 1 : 4), length + 1);
    WCHAR exact[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryW(exact, length + 1), length);
    EXPECT_EQ(std::wstring(exact), directory);
}

TEST(ModuleTest, HelpProgramHoldsTheDesktopsHandAsCursor106)
{
    const std::wstring directory = windowsDirectory();
    // Either separator before the file name is accepted, and the name matches whatever its case.
    for (const std::wstring& path : { directory + L"\\winhlp32.exe", directory + L"/WinHlp32.EXE" }) {
        HMODULE module = LoadLibraryW(path.c_str());
        ASSERT_NE(module, nullptr);
        const HCURSOR hand = LoadCursorW(module, MAKEINTRESOURCE(106));
        ASSERT_NE(hand, nullptr);
        EXPECT_TRUE(hand->isCursor);
        EXPECT_EQ(hand->shape, Qt::PointingHandCursor);
        EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCE(107)), nullptr);
        // The copy outlives the module.
        const HCURSOR copy = CopyIcon(hand);
        EXPECT_TRUE(FreeLibrary(module));
        // The single load has been given back, so the old handle finds no cursor and a second
        // FreeLibrary reports failure.
        EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCE(106)), nullptr);
        EXPECT_FALSE(FreeLibrary(module));
        EXPECT_EQ(copy->shape, Qt::PointingHandCursor);
        EXPECT_TRUE(DestroyIcon(copy));
    }
}

// Loading the same path twice gives one handle with two loads behind it: the first FreeLibrary
// leaves the cursor reachable, and the second gives back the last load.
TEST(ModuleTest, EachLoadCountsAndOnlyStandInsLoad)
{
    const std::wstring path = windowsDirectory() + L"\\winhlp32.exe";
    HMODULE first = LoadLibraryW(path.c_str());
    HMODULE second = LoadLibraryW(path.c_str());
    ASSERT_EQ(first, second);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(LoadCursorW(second, MAKEINTRESOURCE(106)), nullptr);
    EXPECT_TRUE(FreeLibrary(second));

    EXPECT_EQ(LoadLibraryW((windowsDirectory() + L"\\notepad.exe").c_str()), nullptr);
    EXPECT_EQ(LoadLibraryW(L"winhlp32.exe"), nullptr);
    EXPECT_EQ(LoadLibraryW(L"/usr/lib/winhlp32.exe"), nullptr);
    EXPECT_EQ(LoadLibraryW((windowsDirectory() + L"\\sub\\winhlp32.exe").c_str()), nullptr);

    platform::RemoveStandInModule(L"WINHLP32.EXE");
    EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
    platform::InstallStandInModule(L"winhlp32.exe", platform::StandInModule { { { 106u, Qt::PointingHandCursor } } });
    HMODULE again = LoadLibraryW(path.c_str());
    EXPECT_NE(again, nullptr);
    FreeLibrary(again);
}

} // namespace
