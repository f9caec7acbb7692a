/*
 * Splits a command line into arguments and quotes an argument so that splitting gives it back. The
 * splitter reads the program name by a simpler rule than the arguments after it, and the quoter
 * writes by the same two rules, so a change to one function needs the matching change to the
 * other. Neither keeps state or reports errors; an unclosed quote simply runs to the end of the
 * line.
 */
#include "platform/win32/shell/CommandLine.h"

namespace platform {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i == line.size())
        return args;

    // The program: quotes toggle, backslashes are plain characters.
    std::string program;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && isBlank(line[i]))
            break;
        program += line[i];
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::string arg;
        quoted = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '\\') {
                size_t count = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                // A quote halves the backslashes before it, and an odd one left over escapes the
                // quote: three backslashes and a quote give one backslash and a literal quote.
                // After an even count the quote stays for the next round, where it toggles
                // quoting.
                if (i < line.size() && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Two quotes inside a quoted part give one literal quote, and quoting stays on.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && isBlank(c))
                break;
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::string QuoteCommandLineArgument(std::string_view argument, bool programName)
{
    const bool needsQuotes = argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
    if (!needsQuotes)
        return std::string(argument);
    // The splitter takes backslashes in a program name as plain characters, so doubling them here
    // would change the name.
    if (programName)
        return '"' + std::string(argument) + '"';
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a double quote are doubled, and the quote escaped.
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
            quoted += '"';
        } else {
            quoted.append(backslashes, '\\');
            quoted += c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled too.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

} // namespace platform
