// Fuzzes WinExec's command-line splitter: any bytes split without a read past the input, and the
// arguments it gives, quoted again and joined, split back to the same arguments.

#include "platform/win32/shell/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> args = platform::SplitCommandLine(line);
    if (args.empty())
        return 0;
    // Blanks in the input are only separators or quoted text; a NUL in the input can appear in an
    // argument, and the round trip keeps it.
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            joined += ' ';
        joined += platform::QuoteCommandLineArgument(args[i], i == 0);
    }
    if (platform::SplitCommandLine(joined) != args)
        std::abort();
    return 0;
}
