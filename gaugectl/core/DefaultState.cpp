/*
 * Builds in memory the state of a plain round dial. Small functions each fill one payload and wrap
 * it with makeElement, with pointer() serving both the needle and the cap; defaultGaugeState()
 * lists the results in stream order and seals them. Nothing is cached, so each call gives the
 * caller a fresh state.
 */
#include "gaugectl/core/DefaultState.h"

#include "gaugectl/format/GaugeBuilder.h"
#include "gaugectl/format/GaugeStream.h"

#include <string>
#include <utility>

namespace gaugectl {

namespace {

using namespace gaugectl::format;

// A square control of 100 logical pixels (2646 hundredths of a millimetre at 96 per inch), the dial
// filling it but for a small margin, its scale turning 300 degrees from the lower left.
constexpr float kSide = 100.0f;
// 100 / 96 * 2540 = 2645.8, rounded up. It restates kSide in another unit, so the two must change
// together.
constexpr uint32_t kSideHimetric = 2646;
constexpr float kLine = 0.1f;        // U: hairline outlines
constexpr Argb kInk = 0xFF303840;    // marks, labels and outlines
constexpr Argb kFace = 0xFFF4F4F2;

Element layer()
{
    LayerPayload p;
    p.left = 3;
    p.top = 3;
    p.width = 94;
    p.height = 94;
    // 300 degrees for 100 units makes 3 degrees a unit: the value 50 lies at 30 + 150 = 180
    // degrees from straight down, which is straight up.
    p.startAngle = 30;
    p.sweep = 300;
    p.minimum = 0;
    p.maximum = 100;
    p.majorCount = 11;
    p.word52 = 2;
    return makeElement(kKindLayer, "Layer", "Layer1", p);
}

PointerPayload pointer(const FillRun& fill, uint32_t shape, double width)
{
    PointerPayload p;
    p.outline = { 1, 4, kLine, kInk };
    p.fill = fill;
    p.shape = shape;
    p.fillOpacity = 100.0f;
    p.outlineOpacity = 100.0f;
    p.width = width;
    return p;
}

Element needle()
{
    PointerPayload p = pointer({ 1, 0, 0, 0xFFC8281E, 0xFFC8281E, 100 }, 2, 4.0);
    p.length = 50.0;
    p.tipLength = 40.0;
    // Needles are looked up by this instance name, so renaming it breaks callers that set
    // "Needle1".
    return makeElement(kKindNeedle, "Needle", "Needle1", p);
}

Element cap()
{
    return makeElement(kKindCap, "Cap", "Cap1", pointer({ 1, 0, 0, kInk, kInk, 100 }, 0, 10.0));
}

Element labels()
{
    LabelsPayload p;
    p.word20 = 1;
    p.fontFace = "DejaVu Sans";
    p.textColor = kInk;
    p.textSize = 8.0;
    p.innerRadius = 30.0;
    p.orientation = 2;
    p.minimumGapPercent = 10;
    p.showFirst = 1;
    p.showLast = 1;
    return makeElement(kKindLabels, "Labels", "Labels1", p);
}

// Both sets of marks share radius, fill and subdivision count, which keeps them aligned; the
// arguments hold all that differs.
Element marks(std::string instance, uint32_t onSubdivisions, double width, double length)
{
    MarksPayload p;
    // Colour 0 has no alpha, so the outline adds nothing visible to the fill.
    p.outline = { 1, 4, kLine, 0 };
    p.fill = { 1, 0, 0, kInk, kInk, 100 };
    p.includeEnds = 1;
    p.subdivisions = 5;
    p.onSubdivisions = onSubdivisions;
    p.minimumSpacing = 3;
    p.width = width;
    p.length = length;
    p.radius = 44.0;
    p.visible = 1;
    p.antialiased = 1;
    p.snapped = 1;
    return makeElement(kKindMarks, "Marks", std::move(instance), p);
}

Element background()
{
    BackgroundPayload p;
    p.outline = { 1, 4, kLine, kInk };
    p.face.one = 1;
    p.face.color1 = kFace;
    p.face.color2 = kInk;
    p.face.accent = kFace;
    p.face.style = 0;   // the flat face
    p.rim = { 1, 0, 8, kFace, kInk, 100 };
    p.rimDrawn = 1;
    p.rimWidth = 2.0;
    return makeElement(kKindBackground, "Background", "Background1", p);
}

} // namespace

GaugeState defaultGaugeState()
{
    GaugeState state = makeState(kSideHimetric, kSideHimetric);
    // In stream order: the root, the layer, then the drawn elements front to back.
    state.elements = {
        makeElement(kKindRoot, "", "", RootPayload { 0.0f, 0.0f, kSide, kSide }),
        layer(),
        needle(),
        cap(),
        labels(),
        marks("Marks1", 0, 1.2, 6.0),
        marks("Marks2", 1, 0.5, 3.0),
        background(),
    };
    // Takes the whole state, so it comes after the last change to the elements.
    sealGaugeState(state);
    return state;
}

} // namespace gaugectl
