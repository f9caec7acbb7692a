#pragma once

// A desktop entry's Exec line as a command line that WinExec reads: its arguments quoted by WinExec's
// rules, the file or URL field code as the quoted placeholder "%1", the other field codes expanded or
// dropped as the desktop entry rules say. Uses GLib's shell parser alone, so that it can be fuzzed.

#include <string>
#include <string_view>

namespace platform {

// What the field codes of an Exec line stand for.
struct DesktopEntryFields {
    std::string name;          // %c
    std::string file;          // %k, the entry's own file
    std::string icon;          // %i gives "--icon" and this, when set
    bool wantsTerminal = false;
    std::string terminal;      // the terminal emulator to run it in; empty when there is none
};

// The UTF-8 command line, or an empty string when the Exec line cannot be parsed, or when the program
// wants a terminal and there is none. A program that asks for a terminal runs in the terminal
// emulator with -e, as the desktop's launcher runs it.
std::string CommandLineFromExec(std::string_view exec, const DesktopEntryFields& fields);

} // namespace platform
