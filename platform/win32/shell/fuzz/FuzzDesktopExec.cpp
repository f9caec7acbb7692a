// Fuzzes the reading of a desktop entry's Exec line into a command line: odd quoting, field codes and
// overlong values never crash or read outside the input, and the command line it gives splits into
// at least the program.

#include "platform/win32/shell/CommandLine.h"
#include "platform/win32/shell/DesktopExec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first bytes choose the fields; the rest is the Exec line.
    if (size < 1)
        return 0;
    platform::DesktopEntryFields fields;
    fields.name = "Recording \"Browser\"";
    fields.file = "/usr/share/applications/recording browser.desktop";
    fields.icon = (data[0] & 1) ? "web-browser" : "";
    fields.wantsTerminal = (data[0] & 2) != 0;
    fields.terminal = (data[0] & 4) ? "x-terminal-emulator" : "";
    const std::string_view exec(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string line = platform::CommandLineFromExec(exec, fields);
    if (!line.empty() && platform::SplitCommandLine(line).empty())
        std::abort();
    return 0;
}
