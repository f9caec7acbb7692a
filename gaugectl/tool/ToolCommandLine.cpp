/*
 * Turns the program's arguments into a ParsedCommandLine without opening any file. The first
 * argument picks the command, which decides the options that the loop accepts; words that are not
 * options are collected as file names and counted after the loop, because names and options may
 * come in any order. Options a command cannot do without are checked last. The first problem found
 * ends the parsing, and its message is the only one returned.
 */
#include "ToolCommandLine.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace gaugectl::tool {

namespace {

// Limits and defaults are written out by hand in this text, so a change to kMaxScale, to a default
// or to an option's rules has to be repeated here.
constexpr std::string_view kUsage = R"(Usage: gauge-stream COMMAND ...

Reads, checks and draws gauge state streams and control-initialisation
resources that hold them. FILE may be a single stream (it starts with the
format version 65536) or a resource (it starts with a record of message 886);
records are counted from 0.

Commands:
  dump FILE [--record N]
      Prints a stream field by field: offset in the stream, offset within its
      part, type, name and value (names as UTF-8, colours as AARRGGBB, floats
      and doubles in their shortest exact decimal form). For a resource, prints
      its records, or with --record N the stream of record N.
  check FILE
      Validates a stream, or every stream of a resource, and prints the reason
      for each refusal. Exit status 0 when valid, 1 when not.
  render FILE [--record N] --value V [--scale S] [--palette light|dark]
         --out OUT.png|OUT.svg
      Draws the gauge of a stream, of its JSON form, or of record N of a
      resource, with its needle at value V, at the root element's size in
      logical pixels. A PNG
      is drawn at device pixel ratio S (default 1, at most 16), so its pixel
      size is the logical size times S; an SVG has the logical size. A look
      that draws nothing within the control is refused (exit status 2).
      Colours of a JSON look that follow the palette ("palette:window") are
      drawn from a light palette, or with --palette dark from a dark one.
  to-json FILE [--record N] [-o OUT.json]
      Writes the gauge state of a stream (or of record N of a resource) as a
      JSON document, to OUT.json or to standard output (no -o, or -o -).
      Fields are named by
      their meaning: the dial rectangle in percent of the control, angles in
      degrees clockwise from straight down, colours as "#AARRGGBB", lengths in
      hundredths of the dial's diameter; fields of unknown meaning keep their
      stored value under the name of their offset. The library's
      gauge-look.schema.json describes every field.
  from-json JSON OUT [--drop-extensions]
      Writes the stream of a JSON document made by to-json, edited or not, to
      OUT; the length and the trailer are made again. A document that breaks
      a rule is refused with the path of the value and the rule ("elements[2]
      .needle.length: wrong type: expected a number, found a string"), exit
      status 1, and OUT is left as it was. OUT - writes the stream to standard
      output. to-json then from-json gives back the stream byte for byte.
      Members of a look that no stream holds (a layer's scale mapping, the
      labels' prefix, suffix, divide, locale and texts, colours that follow
      the palette, needle motion and peak hold, the readout) are refused, each
      named, exit status 1; with --drop-extensions the stream is written
      without them and each one dropped is named on standard error.
  --help, -h
      Prints this text.

Files:
  FILE and JSON must be regular files of at most 64 MiB; a directory, FIFO,
  device or socket is refused without being read. to-json and from-json write
  OUT whole or not at all: the finished file replaces it. An output of any
  command that exists and is not a regular file (a device such as /dev/null,
  a FIFO, a directory) is refused, never replaced or written; use - for
  standard output instead where the command offers it.

Errors go to standard error with a non-zero exit status.
)";

// The whole text must be digits: from_chars stops at the x of "3x", short of the end, and that is
// refused. A sign, a leading space, an empty text and a number too large for size_t fail as well.
bool parseRecord(std::string_view text, size_t& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseNumber(std::string_view text, double& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also reads "inf" and "nan" as valid doubles, so finiteness needs its own test.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Starts from a fresh result, so whatever was parsed before the error is dropped and line holds
// only defaults, with Help as its command. Callers therefore have to look at ok() before line. The
// message must not be empty, since an empty error means success.
ParsedCommandLine failure(std::string message)
{
    ParsedCommandLine parsed;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args)
{
    if (args.empty())
        return failure("no command given (try --help)");

    ParsedCommandLine parsed;
    // A reference into parsed: filling line fills the result that is returned at the end.
    CommandLine& line = parsed.line;
    const std::string_view command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        if (args.size() > 1)
            return failure("--help takes no arguments");
        line.command = Command::Help;
        return parsed;
    }
    if (command == "dump")
        line.command = Command::Dump;
    else if (command == "check")
        line.command = Command::Check;
    else if (command == "render")
        line.command = Command::Render;
    else if (command == "to-json")
        line.command = Command::ToJson;
    else if (command == "from-json")
        line.command = Command::FromJson;
    else
        return failure("unknown command \"" + std::string(command) + "\" (try --help)");

    const bool takesRecord
        = line.command == Command::Dump || line.command == Command::Render || line.command == Command::ToJson;
    const bool isRender = line.command == Command::Render;
    const bool isToJson = line.command == Command::ToJson;
    // value, scale and dark have usable defaults, so their contents cannot tell whether the option
    // was given. These flags do, both to refuse a repeated option and to notice a missing one; the
    // record needs none because it is optional.
    bool haveValue = false, haveScale = false, haveOut = false, havePalette = false;
    std::vector<std::string_view> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Rewritten before the test for dashes, which would otherwise take -o for a file name.
        // Later messages then speak of --out even when -o was typed.
        if (isToJson && arg == "-o")
            arg = "--out";
        // A lone "-" has to pass as a name here, since from-json takes it as its output for
        // standard output.
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            positional.push_back(arg);
            continue;
        }
        // Handled ahead of the other options because it takes no value; further down it would
        // swallow the next argument. Giving it twice changes nothing.
        if (arg == "--drop-extensions" && line.command == Command::FromJson) {
            line.dropExtensions = true;
            continue;
        }
        // Checked before the value is looked for, so an option foreign to the command is reported
        // as such even when it is the last argument.
        const bool known = (arg == "--record" && takesRecord)
            || (isRender && (arg == "--value" || arg == "--scale" || arg == "--palette" || arg == "--out")) || (isToJson && arg == "--out");
        if (!known)
            return failure("option " + std::string(arg) + " does not apply to " + std::string(command));
        if (i + 1 >= args.size())
            return failure("option " + std::string(arg) + " needs a value");
        // The next argument is taken whatever it looks like, so "--value -5" works, and the
        // increment keeps the loop from reading it again as a name or an option.
        const std::string_view text = args[++i];
        if (arg == "--record") {
            size_t record = 0;
            // line.record tests whether a number is present, not what it is, so a repeat after
            // "--record 0" is refused too.
            if (line.record || !parseRecord(text, record))
                return failure("--record needs one record number, counted from 0");
            line.record = record;
        } else if (arg == "--value") {
            if (haveValue || !parseNumber(text, line.value))
                return failure("--value needs one finite number");
            haveValue = true;
        } else if (arg == "--scale") {
            // The range excludes 0 and includes kMaxScale: 0.5 and 16 pass, 0 and 16.5 do not. The
            // message spells the limit out and must follow the constant.
            if (haveScale || !parseNumber(text, line.scale) || line.scale <= 0 || line.scale > kMaxScale)
                return failure("--scale needs one number above 0 and at most 16");
            haveScale = true;
        } else if (arg == "--palette") {
            if (havePalette || (text != "light" && text != "dark"))
                return failure("--palette needs light or dark");
            line.dark = text == "dark";
            havePalette = true;
        } else {
            // Only --out gets here, because the known test above lets no other name through. A new
            // option with a value needs its own branch before this one, or its value would become
            // the output name.
            if (haveOut || text.empty())
                return failure("--out needs one file name");
            line.out = std::string(text);
            haveOut = true;
        }
    }

    // Two names are required before positional[1] is read. The second moves to line.out and is
    // popped, so "from-json a.json b.bin" leaves only a.json and the single-name check below
    // serves every command.
    if (line.command == Command::FromJson) {
        if (positional.size() != 2)
            return failure("from-json takes the JSON file and the stream file, " + std::to_string(positional.size())
                           + " names given");
        line.out = std::string(positional[1]);
        positional.pop_back();
    }
    if (positional.size() != 1)
        return failure(std::string(command) + " takes one file name, " + std::to_string(positional.size()) + " given");
    // An empty line.out is an error only for from-json; for to-json it means standard output.
    if (positional[0].empty() || (line.command == Command::FromJson && line.out.empty()))
        return failure("empty file name");
    line.path = std::string(positional[0]);
    if (isRender && !haveValue)
        return failure("render needs --value V");
    if (isRender && !haveOut)
        return failure("render needs --out OUT.png or --out OUT.svg");
    return parsed;
}

// The view refers to a constant that lives as long as the program, so callers may keep it.
std::string_view usageText()
{
    return kUsage;
}

} // namespace gaugectl::tool
