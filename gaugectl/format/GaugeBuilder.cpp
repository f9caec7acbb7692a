/*
 * Fills in the parts of states and elements that follow from the format, so that callers supply
 * only names, sizes and payloads. Both forms of makeElement() end in the one that takes a payload,
 * and emptyPayload() decides which layout a kind has.
 */
#include "gaugectl/format/GaugeBuilder.h"

#include "gaugectl/format/GaugeFields.h"
#include "gaugectl/format/GaugeStream.h"

#include <cassert>
#include <utility>

namespace gaugectl::format {

namespace {

Payload emptyPayload(uint32_t kind)
{
    switch (kind) {
    case kKindRoot: return RootPayload {};
    case kKindLayer: return LayerPayload {};
    case kKindNeedle:
    case kKindCap: return PointerPayload {};
    case kKindRange:
    case kKindScaleBackground: return BandPayload {};
    case kKindLabels: return LabelsPayload {};
    case kKindMarks: return MarksPayload {};
    // Both background kinds end here, and so does an unknown kind.
    default: return BackgroundPayload {};
    }
}

} // namespace

Element makeElement(uint32_t kind, std::string name, std::string instanceName)
{
    return makeElement(kind, std::move(name), std::move(instanceName), emptyPayload(kind));
}

Element makeElement(uint32_t kind, std::string name, std::string instanceName, Payload payload)
{
    // Compares which variant alternative is held, not its contents, and only where asserts are
    // enabled.
    assert(payload.index() == emptyPayload(kind).index());
    Element element;
    element.kind = element.kindAgain = kind;
    // For an unknown kind the layout version and category keep their defaults.
    if (const ElementKind* info = elementKind(kind)) {
        element.layoutVersion = info->layoutVersion;
        element.category = info->category;
    }
    element.name = std::move(name);
    element.instanceName = std::move(instanceName);
    element.payload = std::move(payload);
    return element;
}

GaugeState makeState(uint32_t widthHimetric, uint32_t heightHimetric)
{
    GaugeState state;
    state.formatVersion = kFormatVersion;
    state.widthHimetric = widthHimetric;
    state.heightHimetric = heightHimetric;
    state.word16 = 100;
    state.word20 = 100;
    state.signature = std::string(kSignature);
    state.word78 = 1;
    state.word82 = 1;
    return state;
}

} // namespace gaugectl::format
