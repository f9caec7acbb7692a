// WinExec's command-line rules and its real start of a program, and how the shell completes a
// target without a scheme.

#include "platform/win32/shell/Shell.h"

#include "platform/tests/Recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, SplitFollowsTheDocumentedRules)
{
    struct Case {
        const char* line;
        Args args;
    };
    // The lines are C-escaped. In the row a\\\\\\\"b the program sees three backslashes and a
    // quote: 2n + 1 with n = 1, so one backslash and a literal quote come out.
    const Case cases[] = {
        { "", {} },
        { "  \t ", {} },
        { "prog", { "prog" } },
        { "  prog  a\tb  ", { "prog", "a", "b" } },
        // The program: quotes toggle, backslashes are plain, a blank outside quotes ends it.
        { "\"C:\\dir with blank\\prog\" x", { "C:\\dir with blank\\prog", "x" } },
        { "pro\"g na\"me x", { "prog name", "x" } },
        { "\\\\server\\\"share x", { "\\\\server\\share x" } },
        // Quotes group and vanish; a quoted part can sit inside an argument.
        { "p \"a b\" c\"d e\"f", { "p", "a b", "cd ef" } },
        { "p \"\" \"\"", { "p", "", "" } },
        { "p \"unterminated arg", { "p", "unterminated arg" } },
        // Backslashes: literal unless a quote follows; 2n give n and a delimiter, 2n + 1 give n and a quote.
        { "p a\\b c\\\\d", { "p", "a\\b", "c\\\\d" } },
        { "p a\\\"b", { "p", "a\"b" } },
        { "p a\\\\\"b c\"", { "p", "a\\b c" } },
        { "p a\\\\\\\"b", { "p", "a\\\"b" } },
        { "p \"a\\\\\" b", { "p", "a\\", "b" } },
        // Two quotes inside quotes give one.
        { "p \"a\"\"b\" c", { "p", "a\"b", "c" } },
        // Shell characters are ordinary.
        { "p ;rm -rf x|y $(z) `w` 'q' &>o", { "p", ";rm", "-rf", "x|y", "$(z)", "`w`", "'q'", "&>o" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.args);
    }
}

TEST(CommandLineTest, QuotedArgumentsSplitBackToThemselves)
{
    const Args args = { "/opt/my browser/bin", "", "plain", "two words", "tab\there", "quote\"inside", "trailing\\",
                        "\\\\\"mixed\\ \"", "back\\slash", "\"", "\\", "ends with blank " };
    std::string line;
    // The first argument is quoted as a program name, because the splitter reads that part by
    // other rules: backslashes are plain there and cannot escape a quote.
    for (size_t i = 0; i < args.size(); ++i)
        line += (i ? " " : "") + platform::QuoteCommandLineArgument(args[i], i == 0);
    EXPECT_EQ(platform::SplitCommandLine(line), args);
    // Without blanks or quotes an argument comes back bare. Backslashes alone need no quoting,
    // since they are literal unless a quote follows.
    EXPECT_EQ(platform::QuoteCommandLineArgument("plain", false), "plain");
    EXPECT_EQ(platform::QuoteCommandLineArgument("a\\b", false), "a\\b");
}

TEST(ShellTargetTest, TargetsWithoutASchemeAreCompletedAsADesktopShellDoes)
{
    struct Case {
        const char* target;
        const char* completed;
        // True for what is neither a URL nor a mail address; in those rows the text comes back
        // unchanged.
        bool isPath;
    };
    // A drive letter with its colon is no scheme, so C:\notes.txt stays a path. An @ makes a mail
    // address when it is the sole one, has a name before it and no slash: a@b@c, @host and
    // dir/name@host stay paths. The www prefix counts with its dot, so wwwvorandel.example is a
    // file name.
    const Case cases[] = {
        { "www.vorandel.example", "http://www.vorandel.example", false },
        { "WWW.Vorandel.example/a?b", "http://WWW.Vorandel.example/a?b", false },
        { "ftp.vorandel.example", "ftp://ftp.vorandel.example", false },
        { "support@vorandel.example", "mailto:support@vorandel.example", false },
        { "http://www.vorandel.example", "http://www.vorandel.example", false },
        { "mailto:support@vorandel.example", "mailto:support@vorandel.example", false },
        { "x-custom+scheme.1:thing", "x-custom+scheme.1:thing", false },
        { "/usr/share/doc/index.html", "/usr/share/doc/index.html", true },
        { "notes.txt", "notes.txt", true },
        { "C:\\notes.txt", "C:\\notes.txt", true },
        { "a@b@c", "a@b@c", true },
        { "dir/name@host", "dir/name@host", true },
        { "@host", "@host", true },
        { "wwwvorandel.example", "wwwvorandel.example", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const platform::ShellTarget target = platform::CompleteShellTarget(c.target);
        EXPECT_EQ(target.text, c.completed);
        EXPECT_EQ(target.isPath, c.isPath);
    }
}

class WinExecTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the tests do not share files.
    std::string dir = testsupport::MakeTempDirectory("winexec");
};

TEST_F(WinExecTest, StartsTheProgramWithExactlyTheSplitArgumentsAndNoShell)
{
    const std::string out = dir + "/args";
    // Every touch in the line below names this file, so it appears if a shell reads the line.
    const std::string marker = dir + "/ran-a-shell";
    // The recorder keeps `out` for itself, so the recorded arguments begin with "a".
    const std::string line = "\"" + testsupport::RecorderPath() + "\" " + out + " a \"b c\" d\\\"e ; touch " + marker
        + " && touch " + marker + " | $(touch " + marker + ") `touch " + marker + "` 'q' >" + marker;
    // WinExec reports success by a value above 31; this layer answers 33.
    EXPECT_EQ(WinExec(line.c_str(), SW_SHOW), 33u);
    // The recorder is a process of its own and may still be writing when WinExec returns.
    const auto recorded = testsupport::WaitForRecording(out);
    // ASSERT, because the next check dereferences the optional.
    ASSERT_TRUE(recorded);
    // Blanks split inside shell constructs too: $(touch and the marker with its bracket are two
    // arguments, while > and the marker stay one.
    EXPECT_EQ(*recorded, (Args { "a", "b c", "d\"e", ";", "touch", marker, "&&", "touch", marker, "|", "$(touch", marker + ")",
                                 "`touch", marker + "`", "'q'", ">" + marker }));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(WinExecTest, FailuresGiveTheWindowsCodes)
{
    // Executable, but neither a binary nor a script with an interpreter line, so the start itself
    // has to fail. execvp would hand such a file to sh, which must not happen here.
    testsupport::WriteFile(dir + "/not-a-program", "no program, no interpreter line\n", true);
    testsupport::WriteFile(dir + "/not-executable", "#!/bin/sh\n", false);
    std::filesystem::create_directory(dir + "/folder");
    struct Case {
        std::string line;
        // The codes expected here are all below 32, outside the range that means success.
        UINT code;
    };
    // A missing last part and a missing folder differ: missing gives ERROR_FILE_NOT_FOUND,
    // no-folder/prog gives ERROR_PATH_NOT_FOUND. A folder is refused like a file without the
    // executable bit.
    const Case cases[] = {
        { "", static_cast<UINT>(ERROR_FILE_NOT_FOUND) },
        { "\"\" arg", static_cast<UINT>(ERROR_FILE_NOT_FOUND) },
        { dir + "/missing arg", static_cast<UINT>(ERROR_FILE_NOT_FOUND) },
        { "no-such-program-on-the-path-at-all", static_cast<UINT>(ERROR_FILE_NOT_FOUND) },
        { dir + "/no-folder/prog", static_cast<UINT>(ERROR_PATH_NOT_FOUND) },
        { dir + "/not-executable", static_cast<UINT>(ERROR_ACCESS_DENIED) },
        { dir + "/folder", static_cast<UINT>(ERROR_ACCESS_DENIED) },
        { dir + "/not-a-program", static_cast<UINT>(ERROR_BAD_FORMAT) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.code);
    }
}

} // namespace
