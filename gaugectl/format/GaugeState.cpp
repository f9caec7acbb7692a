/*
 * Searches a state's element list from front to back for the first match, returning a pointer into
 * the vector that dangles once the vector reallocates.
 */
#include "gaugectl/format/GaugeState.h"

#include <algorithm>
#include <utility>

namespace gaugectl::format {

const Element* GaugeState::findByInstanceName(const std::string& instanceName) const
{
    const auto it = std::find_if(elements.begin(), elements.end(),
                                 [&](const Element& e) { return e.instanceName == instanceName; });
    return it == elements.end() ? nullptr : &*it;
}

Element* GaugeState::findByInstanceName(const std::string& instanceName)
{
    // Without as_const this would call itself endlessly; casting const away is legal because the
    // elements belong to a non-const state.
    return const_cast<Element*>(std::as_const(*this).findByInstanceName(instanceName));
}

const Element* GaugeState::findByKind(uint32_t kind) const
{
    const auto it = std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.kind == kind; });
    return it == elements.end() ? nullptr : &*it;
}

} // namespace gaugectl::format
