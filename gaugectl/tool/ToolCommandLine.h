#pragma once

// The command line of the gauge-stream tool, parsed into a struct before anything runs.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gaugectl::tool {

enum class Command { Help, Dump, Check, Render, ToJson, FromJson };

struct CommandLine {
    Command command = Command::Help;
    std::string path;                // the input file
    std::optional<size_t> record;    // record index in a resource, from 0
    double value = 0;                // render: the needle value
    double scale = 1;                // render: device pixel ratio of a PNG
    bool dark = false;               // render: colours that follow the palette from a dark one
    std::string out;                 // render: the image file, .png or .svg; to-json: the JSON file,
                                     // or empty for standard output; from-json: the stream file
    bool dropExtensions = false;     // from-json: write a look's stream without its JSON-only members
};

constexpr double kMaxScale = 16;

struct ParsedCommandLine {
    CommandLine line;
    std::string error;   // empty when the arguments made sense
    bool ok() const { return error.empty(); }
};

// args are the arguments after the program's name.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> args);

// What --help prints.
std::string_view usageText();

} // namespace gaugectl::tool
