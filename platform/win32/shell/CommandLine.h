#pragma once

// Command lines as WinExec reads them: the program name, then arguments by the documented Windows
// quoting rules (see Shell.h). Standard library only, so that fuzzers and tools can use it alone.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments of a command line, by the rules above.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// Writes one argument so that SplitCommandLine gives it back: quoted when it is empty or holds a
// blank, a tab or a double quote. A program name cannot hold a double quote.
std::string QuoteCommandLineArgument(std::string_view argument, bool programName);

} // namespace platform
