// ShellExecuteW with the desktop's default handlers, and a link opened through the desktop's web-page
// command when the shell cannot open it, in a desktop of the test's own.

#include "platform/win32/shell/Shell.h"

#include "hyperlink/LinkOpening.h"
#include "platform/tests/DesktopSandbox.h"
#include "platform/tests/Recording.h"
#include "platform/win32/kernel/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Each test opens a target and then checks two things: the returned code, and the arguments that
// the launched handler recorded in a file of its own under the sandbox's output folder. The code
// alone would not show which handler ran or what it was given.
class DesktopShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::Sandbox(); }
    void SetUp() override
    {
        // Recordings outlive a test, so one left by an earlier test could satisfy a later wait.
        // Removing a file that does not exist is not an error here.
        for (const char* name : { "browser", "mail", "web", "files" })
            std::filesystem::remove(out(name));
    }

    static std::string out(const char* name) { return testsupport::Sandbox().out + "/" + name; }

    static UINT open(const std::wstring& target, const wchar_t* operation = L"open", const wchar_t* directory = nullptr)
    {
        // The result is a number in the guise of a handle: it goes through a pointer-sized integer
        // first, because a pointer cannot be cast straight to a narrower type.
        return static_cast<UINT>(reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, operation, target.c_str(), nullptr, directory, SW_SHOW)));
    }
};

TEST_F(DesktopShellTest, TargetsOpenWithTheDefaultHandlerOfTheirScheme)
{
    EXPECT_EQ(open(L"support@vorandel.example"), 42u);
    // The bare address gains its "mailto:" scheme on the way to the handler.
    EXPECT_EQ(testsupport::WaitForRecording(out("mail")), (Args { "mailto:support@vorandel.example" }));
    EXPECT_EQ(open(L"https://www.vorandel.example/path?q=1&r=2"), 42u);
    EXPECT_EQ(testsupport::WaitForRecording(out("web")), (Args { "https://www.vorandel.example/path?q=1&r=2" }));
}

TEST_F(DesktopShellTest, FilesOpenWithTheDefaultHandlerOfTheirType)
{
    const std::string folder = testsupport::Sandbox().root + "/documents";
    testsupport::WriteFile(folder + "/notes.txt", "some notes\n");
    EXPECT_EQ(open(platform::FromUtf8(folder + "/notes.txt")), 42u);
    EXPECT_EQ(testsupport::WaitForRecording(out("files")), (Args { folder + "/notes.txt" }));
    // The next open expects the very same arguments, so the first recording would pass for the
    // second.
    std::filesystem::remove(out("files"));
    // A bare file name is resolved against the directory argument, and the handler still receives
    // the full path.
    EXPECT_EQ(open(L"notes.txt", L"open", platform::FromUtf8(folder).c_str()), 42u);
    EXPECT_EQ(testsupport::WaitForRecording(out("files")), (Args { folder + "/notes.txt" }));
}

TEST_F(DesktopShellTest, FailuresGiveTheShellsCodes)
{
    const std::string folder = testsupport::Sandbox().root + "/documents";
    // The explicit length (4 control bytes + 6 letters = 10) is needed because the text starts
    // with a NUL, which would otherwise end it at once.
    testsupport::WriteFile(folder + "/data.bin", std::string("\0\1\2\3binary", 10));
    struct Case {
        std::wstring target;
        const wchar_t* operation;
        UINT code;
    };
    const Case cases[] = {
        { L"www.vorandel.example", L"open", SE_ERR_NOASSOC },          // nobody handles http here
        { L"gopher://vorandel.example", L"open", SE_ERR_NOASSOC },
        { platform::FromUtf8(folder + "/data.bin"), L"open", SE_ERR_NOASSOC },
        { platform::FromUtf8(folder + "/missing.txt"), L"open", SE_ERR_FNF },
        { platform::FromUtf8(folder + "/no-folder/missing.txt"), L"open", SE_ERR_PNF },
        { L"", L"open", SE_ERR_FNF },
        { L"support@vorandel.example", L"print", SE_ERR_NOASSOC },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.target));
        EXPECT_EQ(open(c.target, c.operation), c.code);
    }
    // The mail address was tried with "print", so its "open" handler must not have run.
    EXPECT_FALSE(testsupport::WaitForRecording(out("mail"), 300));
}

TEST_F(DesktopShellTest, LinkThatTheShellCannotOpenGoesToTheWebPageCommandUnchanged)
{
    // 33 is WinExec's code, while a shell success gives 42 here: the shell refused with
    // SE_ERR_NOASSOC, which is not above 32, so the fallback ran.
    EXPECT_EQ(OpenTarget(L"www.vorandel.example"), 33u);
    EXPECT_EQ(testsupport::WaitForRecording(out("browser")), (Args { "www.vorandel.example" }));
    // The shell opens the e-mail address itself: the web-page command is not run.
    EXPECT_EQ(OpenTarget(L"support@vorandel.example"), 42u);
    EXPECT_EQ(testsupport::WaitForRecording(out("mail")), (Args { "mailto:support@vorandel.example" }));
}

} // namespace
