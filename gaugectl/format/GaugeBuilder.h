#pragma once

/// @file
/// Building gauge states in code: an element of a kind with the header the format fixes for it, and
/// a state with its header filled, ready for elements. sealGaugeState() then makes the length and
/// the trailer. Standard library only.

#include "gaugectl/format/GaugeFormatExport.h"
#include "gaugectl/format/GaugeState.h"

#include <cstdint>
#include <string>

namespace gaugectl::format {

/// An element of a known kind: the kind twice, the kind's layout version and category, and a
/// payload of the kind's layout with every field zero. An unknown kind gives an element that the
/// reader refuses.
GAUGEFORMAT_EXPORT Element makeElement(uint32_t kind, std::string name = {}, std::string instanceName = {});

/// The same with its payload, which must be the kind's layout (a PointerPayload for a cap).
GAUGEFORMAT_EXPORT Element makeElement(uint32_t kind, std::string name, std::string instanceName, Payload payload);

/// A state without elements: the format version, the signature, and the header words every known
/// stream holds (100 at offsets 16 and 20, 1 after the signature).
GAUGEFORMAT_EXPORT GaugeState makeState(uint32_t widthHimetric, uint32_t heightHimetric);

} // namespace gaugectl::format
