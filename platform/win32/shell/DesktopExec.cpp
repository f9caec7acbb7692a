/*
 * Turns the Exec line of a desktop entry into a command line for WinExec. GLib splits the text
 * into arguments, the field codes in each are expanded, and the result is quoted and appended to
 * the line. One flag covers the whole line, so the file marker is placed at most once.
 */
#include "platform/win32/shell/DesktopExec.h"

#include "platform/win32/shell/CommandLine.h"

#include <glib.h>

#include <vector>

namespace platform {

std::string CommandLineFromExec(std::string_view exec, const DesktopEntryFields& fields)
{
    std::string line;
    if (fields.wantsTerminal) {
        if (fields.terminal.empty())
            return {};
        line = fields.terminal + " -e";
    }
    // GLib's parser wants a NUL-ended string: an Exec line with a NUL inside is not one.
    const std::string text(exec);
    if (text.find('\0') != std::string::npos)
        return {};
    int argc = 0;
    char** argv = nullptr;
    // A failed parse leaves argv unset, so there is nothing to free on this way out.
    if (!g_shell_parse_argv(text.c_str(), &argc, &argv, nullptr))
        return {};

    bool placedFile = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool fileCode = arg == "%f" || arg == "%F" || arg == "%u" || arg == "%U";
        if (fileCode) {
            // For app %f %U the first code gives the marker and the second is dropped.
            if (!placedFile)
                line += line.empty() ? "\"%1\"" : " \"%1\"";
            placedFile = true;
            continue;
        }
        std::string expanded;
        std::vector<std::string> extra;
        const bool codeOnly = arg.size() == 2 && arg[0] == '%';
        for (size_t k = 0; k < arg.size(); ++k) {
            if (arg[k] != '%' || k + 1 == arg.size()) {
                expanded += arg[k];
                continue;
            }
            const char code = arg[++k];
            switch (code) {
            case '%':
                expanded += '%';
                break;
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                if (!placedFile)
                    expanded += "%1";
                placedFile = true;
                break;
            case 'c':
                expanded += fields.name;
                break;
            case 'k':
                expanded += fields.file;
                break;
            case 'i':
                if (codeOnly && !fields.icon.empty())
                    extra = { "--icon", fields.icon };
                break;
            default:
                // Deprecated and unknown field codes stand for nothing.
                break;
            }
        }
        // A lone code that stands for nothing adds no argument, while an argument written as empty
        // quotes is kept. The icon code yields two separate arguments, so it goes through extra.
        if (codeOnly && expanded.empty()) {
            for (const std::string& each : extra)
                line += (line.empty() ? "" : " ") + QuoteCommandLineArgument(each, false);
            continue;
        }
        // The first argument written is quoted as a program name. Behind a terminal the line is no
        // longer empty, so the program is quoted as an ordinary argument.
        line += (line.empty() ? "" : " ") + QuoteCommandLineArgument(expanded, line.empty());
    }
    g_strfreev(argv);
    return line;
}

} // namespace platform
