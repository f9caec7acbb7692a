#pragma once

// Opening a hyperlink's target, and telling the user why it could not be opened.
//
// Result codes are those of ShellExecuteW and WinExec: above 32 is success, 0 to 32 a failure.

#include "platform/win32/Types.h"
#include "platform/win32/kernel/Module.h"

// The buffer for one default value from the registry, terminator included.
constexpr int kValueChars = MAX_PATH;
// The buffer for the class name, then the key path built from it, then the command line.
constexpr int kCommandChars = 2 * MAX_PATH;

// Opens `target` with the shell's "open" verb; if the shell fails, runs the command that opens ".htm"
// files with the target appended. Returns the code of the last thing it ran: the shell's, or, when
// the command was run, WinExec's. A command that cannot be found or built leaves the shell's code.
UINT OpenTarget(LPCWSTR target);

// Reads the default value of `key` into `out`; closes `key` in every case. Returns the registry's
// status: ERROR_SUCCESS, or the failure (a value longer than kValueChars allows is one).
LONG ReadDefaultValue(HKEY key, WCHAR (&out)[kCommandChars]);

// Tells the user that a target could not be opened, with the reason for `code`, in a message box
// with the exclamation icon; returns when it has been closed.
void ShowOpenError(int code);
