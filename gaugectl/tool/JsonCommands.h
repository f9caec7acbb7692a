#pragma once

// The to-json and from-json commands: a gauge state as JSON text and back, through the gauge
// core's LookJson. Output files are written whole or not at all.

#include "gaugectl/core/LookExtras.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gaugectl::tool {

// What a JSON command gives back: written, refused input, or a file that could not be written.
enum class JsonOutcome { Done, Invalid, Failed };

// Writes the JSON of stream to out, or to standard output when out is empty.
JsonOutcome streamToJsonFile(std::span<const uint8_t> stream, const std::string& out, std::string& error);
// Writes the stream of the JSON text json to out. A look with members no stream holds is refused,
// naming them, unless drop is set: then they are left out and named in dropped.
JsonOutcome jsonToStreamFile(std::span<const uint8_t> json, const std::string& out, bool drop,
                             std::vector<std::string>& dropped, std::string& error);

// Where input is a look as JSON text, puts its stream into stream and what it says beyond it into
// extras; false, with the reason, where that text breaks a rule. Input that is not JSON is left to
// the stream reader: stream stays empty.
bool streamOfJsonInput(std::span<const uint8_t> input, std::vector<uint8_t>& stream, gaugectl::LookExtras& extras,
                       std::string& error);

} // namespace gaugectl::tool
