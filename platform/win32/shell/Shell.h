#pragma once

// The shell's "open" verb and the kernel's WinExec on this desktop.
//
// ShellExecuteW opens a target with the desktop's default handler (GIO). A target without a scheme
// is completed as a desktop shell completes what is typed into it: "www.…" opens as "http://www.…",
// "ftp.…" as "ftp://ftp.…", and "name@host" as "mailto:name@host"; anything else without a scheme is
// a file path, relative to the given directory or the current one. Failures come back as the Windows
// codes, 32 or less:
//   no default handler for the scheme or the file's type, or a verb other than "open"  SE_ERR_NOASSOC (31)
//   the file does not exist, or the target is empty                                    ERROR_FILE_NOT_FOUND (2)
//   a folder on the file's path does not exist                                         ERROR_PATH_NOT_FOUND (3)
//   the file or the handler's program may not be read or run                           SE_ERR_ACCESSDENIED (5)
//   not enough memory or resources to start the handler                                SE_ERR_OOM (8)
//   the handler's program is no program of this machine                               ERROR_BAD_FORMAT (11)
//   the handler's program lacks a shared library it needs                              SE_ERR_DLLNOTFOUND (32)
//   the file is busy                                                                   SE_ERR_SHARE (26)
//   a handler started through D-Bus did not answer in time                             SE_ERR_DDETIMEOUT (28)
//   a handler started through D-Bus failed otherwise                                   SE_ERR_DDEFAIL (29)
//   any other failure of the handler's association                                     SE_ERR_ASSOCINCOMPLETE (27)
// Success gives 42, as on Windows any value above 32.
//
// WinExec splits its command line into arguments and starts the program directly, with no shell in
// between, so no character of the command line is ever run as a command. The rules are those that
// Windows programs document for their command lines:
//   - The first argument is the program. Double quotes switch quoting on and off and are dropped;
//     outside quotes a blank or a tab ends it; backslashes are ordinary characters.
//   - The other arguments are separated by blanks and tabs outside quotes. A double quote switches
//     quoting on and off and is dropped; inside quotes, two double quotes in a row give one literal
//     double quote. Backslashes are literal unless a double quote follows them: then 2n backslashes
//     give n and the quote switches quoting, and 2n + 1 backslashes give n and a literal double quote.
//   - A quoted empty string is an empty argument; blanks at the end give no argument.
// A program named without a '/' is looked for in PATH. The show command has no meaning here. Codes:
//   no program in the command line, or no such program    ERROR_FILE_NOT_FOUND (2)
//   a folder on the program's path does not exist          ERROR_PATH_NOT_FOUND (3)
//   the program may not be run                             ERROR_ACCESS_DENIED (5)
//   the file is no program of this machine                 ERROR_BAD_FORMAT (11)
//   not enough memory or resources                         0
// Success gives 33, as on Windows any value above 31.

#include "platform/win32/Types.h"
#include "platform/win32/WinError.h"
#include "platform/win32/shell/CommandLine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr UINT SE_ERR_FNF = 2;
constexpr UINT SE_ERR_PNF = 3;
constexpr UINT SE_ERR_ACCESSDENIED = 5;
constexpr UINT SE_ERR_OOM = 8;
constexpr UINT SE_ERR_SHARE = 26;
constexpr UINT SE_ERR_ASSOCINCOMPLETE = 27;
constexpr UINT SE_ERR_DDETIMEOUT = 28;
constexpr UINT SE_ERR_DDEFAIL = 29;
constexpr UINT SE_ERR_DDEBUSY = 30;
constexpr UINT SE_ERR_NOASSOC = 31;
constexpr UINT SE_ERR_DLLNOTFOUND = 32;

// Opens `file` with `operation` ("open", or nullptr for it). The result is a code cast to HINSTANCE.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int showCommand);
// Starts the program of an 8-bit command line (UTF-8, the layer's code page).
UINT WinExec(const char* commandLine, UINT showCommand);

namespace platform {

struct ShellExecuteRequest {
    std::wstring operation;
    std::wstring file;
    std::wstring parameters;
    std::wstring directory;
    int showCommand = 0;
};
// Replaces the desktop's handling of ShellExecuteW with a function returning the code (for tests);
// an empty function restores it.
void SetShellExecuteHandler(std::function<UINT(const ShellExecuteRequest&)> handler);

// Replaces the start of a program by WinExec with a function given the command line and its split
// arguments, returning WinExec's code (for tests); an empty function restores the real start.
using ProcessLauncher = std::function<UINT(std::string_view commandLine, const std::vector<std::string>& argv)>;
void SetProcessLauncher(ProcessLauncher launcher);


// What a desktop shell opens for a target: a URI, or a file path when `isPath`.
struct ShellTarget {
    std::string text;
    bool isPath = false;
};
ShellTarget CompleteShellTarget(std::string_view target);

} // namespace platform
