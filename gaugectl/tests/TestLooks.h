#pragma once

// The gauge library's own test looks: twenty-four gauge states kept as JSON in looks/ beside this
// file (full dials, quarters and arcs of every face style), read through the library's JSON form.
// The library's tests, benchmarks and fuzz seeds draw on these and not on any program's looks.

#include "gaugectl/format/GaugeState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gaugetest {

constexpr int kLookCount = 24;
constexpr uint16_t kFirstLookId = 1000;     // the looks are numbered 1000 to 1023
constexpr size_t kLookStreamSize = 1496;    // every test look's stream has this size

// The state of look index (0 to kLookCount - 1), sealed; it aborts the test run if the file is
// missing or does not read.
const gaugectl::format::GaugeState& testLook(int index);
// Its stream.
std::vector<uint8_t> testLookStream(int index);
// Every look's stream in one control-initialisation resource, as records of the looks' ids.
std::vector<uint8_t> testLooksResource();
// True for a round dial (a background of the first form), false for quarters and arcs.
bool isRoundDial(int index);

} // namespace gaugetest
