#pragma once

// The render command: draws one gauge with the control's own renderer into a PNG or an SVG.

#include "gaugectl/core/LookExtras.h"
#include "gaugectl/format/GaugeState.h"

#include <string>

namespace gaugectl::tool {

struct RenderRequest {
    double value = 0;      // the needle value
    double scale = 1;      // device pixel ratio of a PNG
    bool dark = false;     // colours that follow the palette from a dark one, not the light one
    std::string out;       // .png or .svg
};

// Returns false with error set when the gauge cannot be drawn or the file not written.
// extras are what a JSON look says beyond its stream.
bool renderGauge(const gaugectl::format::GaugeState& state, const gaugectl::LookExtras& extras,
                 const RenderRequest& request, std::string& error);

} // namespace gaugectl::tool
