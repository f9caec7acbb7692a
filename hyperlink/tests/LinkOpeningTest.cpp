// Opening a link with a fake shell, a fake registry and a fake launcher, and the failure texts.

#include "hyperlink/LinkOpening.h"

#include "platform/mfc/WinApp.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/registry/Registry.h"
#include "platform/win32/shell/Shell.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keys by full path, each with its default value or none.
class FakeRegistry final : public platform::RegistryView {
public:
    // The registry keeps the raw lookups pointer without owning it, so the counter must stay alive
    // for as long as keys are looked up. Leaving it null turns counting off.
    explicit FakeRegistry(std::map<std::wstring, std::optional<std::wstring>> keys, int* lookups = nullptr)
        : m_keys(std::move(keys))
        , m_lookups(lookups)
    {
    }
    bool hasKey(const std::wstring& path) const override
    {
        // Counting happens here and not in defaultValue, so the counter tells how many key lookups
        // were made, not how many values were read.
        if (m_lookups)
            ++*m_lookups;
        return m_keys.count(path) != 0;
    }
    std::optional<std::wstring> defaultValue(const std::wstring& path) const override
    {
        // An absent key and a key without a value both come back as nullopt; hasKey is what tells
        // the two apart. Paths match by exact spelling, case included.
        const auto it = m_keys.find(path);
        return it == m_keys.end() ? std::nullopt : it->second;
    }

private:
    std::map<std::wstring, std::optional<std::wstring>> m_keys;
    int* m_lookups;
};

// One call of the launcher: the command line as it was handed over, and the arguments it was split
// into. Tests compare both, because repeated blanks show in the line but not in the arguments.
struct Launch {
    std::string commandLine;
    std::vector<std::string> argv;
};

// SetUp installs a shell and a launcher that record their calls and answer with shellCode and
// launchCode. A test sets those codes and a registry, calls OpenTarget, then reads requests and
// launches. The defaults describe a shell that fails and a browser that starts, which is the path
// through the registry.
class LinkOpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures the fixture and reads shellCode when called, so a test can change
        // the code after SetUp, even between two calls.
        platform::SetShellExecuteHandler([this](const platform::ShellExecuteRequest& request) {
            requests.push_back(request);
            return shellCode;
        });
        platform::SetProcessLauncher([this](std::string_view line, const std::vector<std::string>& argv) {
            // The line arrives as a view that does not own its characters, so it is copied to stay
            // readable after the call.
            launches.push_back({ std::string(line), argv });
            return launchCode;
        });
    }
    void TearDown() override
    {
        // Both handlers hold a pointer to this fixture, which is destroyed after TearDown; they
        // have to be removed first.
        platform::SetShellExecuteHandler({});
        platform::SetProcessLauncher({});
        platform::SetRegistryView(nullptr);
    }

    // A registry whose ".htm" class is `htmlClass` with the open command `command`.
    static void browserCommand(const std::wstring& command, const std::wstring& htmlClass = L"browser.desktop")
    {
        // Builds the two steps of the lookup: ".htm" names a class, and that class's
        // shell\open\command key holds the command. With the default class the second key is
        // "browser.desktop\shell\open\command". Each call replaces the registry set before it.
        platform::SetRegistryView(std::make_unique<FakeRegistry>(std::map<std::wstring, std::optional<std::wstring>> {
            { L".htm", htmlClass },
            { htmlClass + L"\\shell\\open\\command", command },
        }));
    }

    // ShellExecute reports success with values above 32, so this default of 31 is a failure and
    // sends OpenTarget on to the registry.
    UINT shellCode = SE_ERR_NOASSOC;
    // A success by WinExec's convention of values above 31, and different from the default
    // shellCode, so a result shows which of the two calls it came from.
    UINT launchCode = 33;
    std::vector<platform::ShellExecuteRequest> requests;
    std::vector<Launch> launches;
};

// A working browser command is registered on purpose: if OpenTarget went on after the shell's 42,
// the lookup counter or the launch list would show it.
TEST_F(LinkOpeningTest, ShellSuccessIsReturnedAndNothingElseRuns)
{
    shellCode = 42;
    int lookups = 0;
    platform::SetRegistryView(std::make_unique<FakeRegistry>(
        std::map<std::wstring, std::optional<std::wstring>> { { L".htm", L"browser.desktop" },
                                                              { L"browser.desktop\\shell\\open\\command", L"/usr/bin/browser \"%1\"" } },
        &lookups));
    EXPECT_EQ(OpenTarget(L"www.vorandel.example"), 42u);
    EXPECT_EQ(lookups, 0);
    ASSERT_EQ(requests.size(), 1u);
    // The label's text goes to the shell exactly as it reads: no scheme added, nothing quoted.
    EXPECT_EQ(requests[0].operation, L"open");
    EXPECT_EQ(requests[0].file, L"www.vorandel.example");
    EXPECT_EQ(requests[0].parameters, L"");
    EXPECT_EQ(requests[0].directory, L"");
    EXPECT_EQ(requests[0].showCommand, SW_SHOW);
    EXPECT_TRUE(launches.empty());
}

// The command is cut where the placeholder, or the quote opening it, begins; then one blank and
// the target are appended. For "/usr/bin/browser %1 --new-tab --profile x" the cut leaves
// "/usr/bin/browser " with its blank, and the appended blank makes two before the target. The
// doubled blank yields no empty argument.
TEST_F(LinkOpeningTest, BrowserCommandTakesTheTargetInPlaceOfThePlaceholder)
{
    struct Case {
        const char* what;
        std::wstring command;
        std::string expectedLine;
        std::vector<std::string> expectedArgv;
    };
    const Case cases[] = {
        { "quoted placeholder after an option: the blank before the cut and the one appended",
          L"\"/opt/web browser/browser\" -osint \"%1\"", "\"/opt/web browser/browser\" -osint  www.vorandel.example",
          { "/opt/web browser/browser", "-osint", "www.vorandel.example" } },
        { "bare placeholder: later arguments are dropped", L"/usr/bin/browser %1 --new-tab --profile x",
          "/usr/bin/browser  www.vorandel.example", { "/usr/bin/browser", "www.vorandel.example" } },
        { "quoted placeholder: its closing quote and later arguments are dropped", L"/usr/bin/browser \"%1\" --later",
          "/usr/bin/browser  www.vorandel.example", { "/usr/bin/browser", "www.vorandel.example" } },
        { "no placeholder: one blank and the target at the end", L"/usr/bin/browser --new-window",
          "/usr/bin/browser --new-window www.vorandel.example", { "/usr/bin/browser", "--new-window", "www.vorandel.example" } },
        { "an embedded placeholder is cut where it starts", L"/usr/bin/browser --url=%1",
          "/usr/bin/browser --url= www.vorandel.example", { "/usr/bin/browser", "--url=", "www.vorandel.example" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Launches pile up across the rows of one test, so the list is emptied to keep the size
        // check and index 0 about the current row.
        launches.clear();
        browserCommand(c.command);
        EXPECT_EQ(OpenTarget(L"www.vorandel.example"), 33u);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].commandLine, c.expectedLine);
        EXPECT_EQ(launches[0].argv, c.expectedArgv);
        EXPECT_EQ(platform::OpenRegistryKeyCount(), 0);
    }
}

// Each row breaks the lookup one step later: no class key, no class name, no command key, no
// command text. In each case nothing is launched and OpenTarget returns what the shell returned.
TEST_F(LinkOpeningTest, MissingOrUnusableBrowserCommandLeavesTheShellsCode)
{
    using Keys = std::map<std::wstring, std::optional<std::wstring>>;
    struct Case {
        const char* what;
        Keys keys;
    };
    const Case cases[] = {
        { "no .htm key", Keys {} },
        { ".htm without a value", Keys { { L".htm", std::nullopt } } },
        { "a class without an open command", Keys { { L".htm", L"browser.desktop" }, { L"browser.desktop", std::nullopt } } },
        { "an open command key without a value",
          Keys { { L".htm", L"browser.desktop" }, { L"browser.desktop\\shell\\open\\command", std::nullopt } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three different failures, zero included, show that the shell's own code is passed
        // through and not a fixed one. The cast gives the list a single element type, which the
        // loop needs.
        for (const UINT shell : { SE_ERR_NOASSOC, static_cast<UINT>(ERROR_FILE_NOT_FOUND), 0u }) {
            shellCode = shell;
            platform::SetRegistryView(std::make_unique<FakeRegistry>(c.keys));
            EXPECT_EQ(OpenTarget(L"support@vorandel.example"), shell);
            EXPECT_TRUE(launches.empty());
            EXPECT_EQ(platform::OpenRegistryKeyCount(), 0);
        }
    }
}

// Once a command was found and tried, the launcher's code wins: the shell said 31, the launcher
// says 3, and 3 is returned. The single launch shows there is no second try.
TEST_F(LinkOpeningTest, WinExecFailureIsReportedInsteadOfTheShells)
{
    browserCommand(L"/gone/browser \"%1\"");
    launchCode = ERROR_PATH_NOT_FOUND;
    EXPECT_EQ(OpenTarget(L"www.vorandel.example"), static_cast<UINT>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(launches.size(), 1u);
}

// Two limits are checked, each at its last fitting length and one character past it: kValueChars
// for a value read from the registry, first the class name and then the command, and kCommandChars
// for the assembled command line. Past a limit nothing is launched and the shell's code is
// returned, so no shortened text is ever run here.
TEST_F(LinkOpeningTest, RegistryValuesAndCommandLinesAtAndPastTheirBuffers)
{
    // A value of kValueChars - 1 characters fits with its terminator; one more does not.
    for (const int length : { kValueChars - 1, kValueChars }) {
        SCOPED_TRACE(length);
        launches.clear();
        const std::wstring htmlClass(static_cast<size_t>(length), L'c');
        browserCommand(L"/usr/bin/browser", htmlClass);
        EXPECT_EQ(OpenTarget(L"t"), length < kValueChars ? 33u : SE_ERR_NOASSOC);
        EXPECT_EQ(launches.size(), length < kValueChars ? 1u : 0u);

        launches.clear();
        // The slash counts towards the length: one slash and length - 1 letters make exactly
        // length characters.
        const std::wstring command = L"/" + std::wstring(static_cast<size_t>(length - 1), L'b');
        browserCommand(command);
        EXPECT_EQ(OpenTarget(L"t"), length < kValueChars ? 33u : SE_ERR_NOASSOC);
        ASSERT_EQ(launches.size(), length < kValueChars ? 1u : 0u);
        if (!launches.empty()) {
            EXPECT_EQ(launches[0].argv, (std::vector<std::string> { std::string(command.begin(), command.end()), "t" }));
        }
        EXPECT_EQ(platform::OpenRegistryKeyCount(), 0);
    }

    // The command, a blank and the target fill kCommandChars with the terminator; one more does not fit.
    const std::wstring command = L"/" + std::wstring(static_cast<size_t>(kValueChars - 2), L'b');
    browserCommand(command);
    // The 2 stands for the joining blank and the terminator. The command has kValueChars - 1
    // characters, so command, blank and a fitting target together come to kCommandChars - 1, the
    // size checked below.
    const size_t fitting = static_cast<size_t>(kCommandChars) - command.size() - 2;
    for (const size_t length : { fitting, fitting + 1 }) {
        SCOPED_TRACE(length);
        launches.clear();
        const std::wstring target(length, L't');
        EXPECT_EQ(OpenTarget(target.c_str()), length == fitting ? 33u : SE_ERR_NOASSOC);
        ASSERT_EQ(launches.size(), length == fitting ? 1u : 0u);
        if (!launches.empty()) {
            EXPECT_EQ(launches[0].commandLine.size(), static_cast<size_t>(kCommandChars - 1));
        }
    }
}

// The quotes around the placeholder are cut away with it, so blanks in the target separate
// arguments and its own quotes group them. A backslash before a quote makes the quote literal:
// d\"e becomes d"e. Two backslashes before a quote give one backslash, and the quote still groups:
// f\\"g h" becomes f\g h. Characters such as ; | $ and > stay plain text, so "$(touch" and "y)"
// are two ordinary arguments.
TEST_F(LinkOpeningTest, TargetWithQuotesBlanksAndShellCharactersStartsExactlyTheArgumentsOfTheRules)
{
    browserCommand(L"\"/opt/browser\" \"%1\"");
    const wchar_t* target = L"a \"b c\" d\\\"e f\\\\\"g h\" ; rm -rf x | $(touch y) `id` 'q' & > out";
    EXPECT_EQ(OpenTarget(target), 33u);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv, (std::vector<std::string> {
                                    "/opt/browser", "a", "b c", "d\"e", "f\\g h", ";", "rm", "-rf", "x", "|", "$(touch",
                                    "y)", "`id`", "'q'", "&", ">", "out" }));
}

TEST_F(LinkOpeningTest, BrowserUnderALongNonLatinPathRuns)
{
    // Three and four UTF-8 bytes a character: a command line far longer in bytes than twice its
    // characters still runs, with every character as it was.
    const std::wstring folder(120, L'\u4E2D');
    // The program path has 227 characters but 770 bytes in UTF-8: 6 plain ones, 120 of three bytes
    // and 101 of four.
    const std::wstring program = L"/opt/" + folder + L"/\U0001F310" + std::wstring(100, L'\U0001F30D');
    browserCommand(L"\"" + program + L"\" \"%1\"");
    const std::wstring target = L"www.vorandel.example/\u00FCber/\u4E2D";
    EXPECT_EQ(OpenTarget(target.c_str()), 33u);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv,
              (std::vector<std::string> { platform::ToUtf8(program), "www.vorandel.example/\u00FCber/\u4E2D" }));
    // The 4 counts the two quotes and the two blanks of the line. With the 27-character target
    // that is 258 characters against 804 bytes, so the line is well past 516.
    EXPECT_GT(launches[0].commandLine.size(), 2 * (program.size() + target.size() + 4));
}

// ReadDefaultValue takes over the open key: the test never closes it, yet the count of open keys
// is back to zero after a success, a missing value and a value that is too long.
TEST_F(LinkOpeningTest, ReadDefaultValueClosesTheKeyWhetherOrNotTheValueIsRead)
{
    platform::SetRegistryView(std::make_unique<FakeRegistry>(std::map<std::wstring, std::optional<std::wstring>> {
        { L"with", L"value" }, { L"without", std::nullopt }, { L"long", std::wstring(kValueChars, L'x') } }));
    struct Case {
        const wchar_t* key;
        LONG status;
        const wchar_t* out;
    };
    for (const Case& c : { Case { L"with", ERROR_SUCCESS, L"value" }, Case { L"without", ERROR_FILE_NOT_FOUND, L"before" },
                           Case { L"long", ERROR_MORE_DATA, L"before" } }) {
        SCOPED_TRACE(std::string(c.key, c.key + std::wcslen(c.key)));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, c.key, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        // The starting text shows whether a failed read wrote anything; both failing rows expect
        // it unchanged.
        WCHAR out[kCommandChars] = L"before";
        EXPECT_EQ(ReadDefaultValue(key, out), c.status);
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(platform::OpenRegistryKeyCount(), 0);
    }
}

// Runs ShowOpenError over the codes with a text of their own and over some without: 4, 33 and -7
// fall to the general text, which prints the number with its sign. Blanks and line breaks count,
// as in the trailing blank for 26.
TEST(ShowOpenErrorTest, EveryCodeGivesItsReasonToTheCharacter)
{
    // The expected caption is the name given to this application object, so it has to be set
    // before the first box is shown.
    CWinApp app;
    app.m_pszAppName = L"Link Test";
    std::vector<platform::MessageBoxRequest> boxes;
    platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& request) {
        boxes.push_back(request);
        return IDOK;
    });
    const std::pair<int, const wchar_t*> cases[] = {
        { 0, L"The operating system is out\nof memory or resources." },
        { 2, L"The specified file was not found." },
        { 3, L"The specified path was not found." },
        { 4, L"Unknown Error (4) occurred." },
        { 5, L"The operating system denied\naccess to the specified file." },
        { 8, L"There was not enough memory to complete the operation." },
        { 11, L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)." },
        { 26, L"A sharing violation occurred. " },
        { 27, L"The filename association is\nincomplete or invalid." },
        { 28, L"The DDE transaction could not\nbe completed because the request timed out." },
        { 29, L"The DDE transaction failed." },
        { 30, L"The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed." },
        { 31, L"There is no application associated\nwith the given filename extension." },
        { 32, L"The specified dynamic-link library was not found." },
        { 33, L"Unknown Error (33) occurred." },
        { -7, L"Unknown Error (-7) occurred." },
    };
    for (const auto& [code, reason] : cases) {
        SCOPED_TRACE(code);
        boxes.clear();
        ShowOpenError(code);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::wstring(L"Unable to open hyperlink:\n\n") + reason);
        EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION | MB_OK);
        EXPECT_EQ(boxes[0].caption, L"Link Test");
    }
    platform::SetMessageBoxHandler({});
}

} // namespace
