/*
 * Builds a gauge's complete state from one row of a constant table. panelGaugeState() picks the
 * row and one of two sets of family values, and passes them to small functions that fill one
 * payload and wrap it as an element. The elements are gathered in a fixed order and then sealed,
 * which must come last because the length depends on them. What the gauges share is written
 * directly in those functions, so an edit there changes every gauge, while an edit in the table
 * changes one.
 */
#include "res/looks/PanelLooks.h"

#include "gaugectl/format/GaugeBuilder.h"
#include "gaugectl/format/GaugeStream.h"

#include <cassert>
#include <string>
#include <utility>

namespace res::looks {

using namespace gaugectl::format;

namespace {

// The element names are UTF-8; the layout's element positions rely on their byte lengths.
static_assert(sizeof("控制层") == 10, "element names must be compiled as UTF-8");

// Both rectangles are centred on the root, as 3 + 94 / 2 = 50 and 2 + 96 / 2 = 50. The quarter
// dials in the table are not: 10 + 120 / 2 puts the centre at 70 percent and -28 + 120 / 2 at 32,
// and the rectangle reaches past the root's edge.
constexpr DialRect kFullDial { 3, 3, 94, 94 };
constexpr DialRect kArcDial { 2, 2, 96, 96 };
constexpr GaugeFamily kFull = GaugeFamily::Full;
constexpr GaugeFamily kQuarter = GaugeFamily::Quarter;
constexpr GaugeFamily kArc = GaugeFamily::Arc;

// The quarter dials stand as a block of two by two (1009 and 1016 above 1014 and 1017); each has its
// dial's centre toward the middle of the block and shows the quarter on the block's outer side.
// The arc dials turn 20 degrees further clockwise each, after a half circle.
const std::array<PanelLook, kPanelGaugeCount> kLooks { {
    { 1000, kFull, kFullDial, 30, 300, 0 },
    { 1001, kFull, kFullDial, 30, 300, 1 },
    { 1002, kFull, kFullDial, 30, 300, 17 },
    { 1003, kFull, kFullDial, 30, 300, 2 },
    { 1004, kFull, kFullDial, 30, 300, 3 },
    { 1005, kFull, kFullDial, 30, 300, 4 },
    { 1006, kFull, kFullDial, 30, 300, 5 },
    { 1007, kFull, kFullDial, 30, 300, 18 },
    { 1008, kFull, kFullDial, 30, 300, 18 },
    { 1009, kQuarter, { 10, 10, 120, 120 }, 90, 90, 3 },
    { 1010, kFull, kFullDial, 30, 300, 7 },
    { 1011, kFull, kFullDial, 30, 300, 8 },
    { 1012, kFull, kFullDial, 30, 300, 19 },
    { 1013, kFull, kFullDial, 30, 300, 9 },
    { 1014, kQuarter, { 10, -28, 120, 120 }, 0, 90, 3 },
    { 1015, kFull, kFullDial, 30, 300, 3 },
    { 1016, kQuarter, { -28, 10, 120, 120 }, 180, 90, 3 },
    { 1017, kQuarter, { -28, -28, 120, 120 }, 270, 90, 3 },
    { 1018, kArc, kArcDial, 90, 180, 3 },
    { 1019, kArc, kArcDial, 90, 160, 3 },
    { 1020, kArc, kArcDial, 110, 160, 3 },
    { 1021, kArc, kArcDial, 130, 160, 3 },
    { 1022, kArc, kArcDial, 150, 160, 3 },
    { 1023, kArc, kArcDial, 170, 160, 3 },
} };

// The values every stream shares, and the ones that tell the full dials from the other two families.
constexpr uint32_t kHimetricWidth = 3493;    // 132 pixels at 96 per inch, in hundredths of a millimetre
// 127 x 2540 / 96 is 3360.2, rounded to 3360; the width's 3492.5 is rounded up to 3493.
constexpr uint32_t kHimetricHeight = 3360;   // 127 pixels
// The same size in pixels as the two constants above, so the four have to change together.
constexpr float kRootWidth = 132.0f;
constexpr float kRootHeight = 127.0f;
constexpr float kLineWidth = 0.1f;

// What depends on the family rather than on the single gauge. Quarter and arc dials share
// kPartValues, so changing a number there affects both.
struct FamilyValues {
    uint32_t majorCount;
    double needleLength, needleTipLength;
    double capDiameter;
    double labelSize;
    uint32_t backgroundKind;
    double rimWidth;
};
constexpr FamilyValues kFullValues { 11, 54.1, 39.3, 13.6, 7.0, kKindBackground, 3.6 };
constexpr FamilyValues kPartValues { 6, 48.0, 36.0, 9.0, 5.0, kKindBackgroundAlt, 3.2 };

// This and the next constant go into the same field of the background's face: a colour for full
// dials, the plain number 100 for the others.
constexpr Argb kBackgroundThirdColour = 0xFFFFD8F0;   // the full dials' face accent
constexpr uint32_t kPartBackgroundAccentWord = 100;

Element rootElement()
{
    return makeElement(kKindRoot, "", "", RootPayload { 0.0f, 0.0f, kRootWidth, kRootHeight });
}

// Places the dial and sets its scale. Rectangle and angles come from the gauge's row, the major
// count from the family. The scale is 0 to 100 for every gauge, and the values in rangeElement()
// and scaleBackgroundElement() are chosen within it.
Element layerElement(const PanelLook& look, const FamilyValues& family)
{
    LayerPayload p;
    p.left = look.dial.left;
    p.top = look.dial.top;
    p.width = look.dial.width;
    p.height = look.dial.height;
    p.startAngle = look.startAngle;
    p.sweep = look.sweep;
    p.minimum = 0.0;
    p.maximum = 100.0;
    p.majorCount = family.majorCount;
    p.word52 = 2;
    return makeElement(kKindLayer, "控制层", "控制层1", p);
}

// The needle and the cap share everything but colours, shape, the shadow offset and the sizes.
PointerPayload pointerPayload(const OutlineRun& outline, const FillRun& fill, uint32_t shape, float size)
{
    PointerPayload p;
    p.outline = outline;
    p.fill = fill;
    p.shape = shape;
    p.fillOpacity = 100.0f;
    p.outlineOpacity = 100.0f;
    p.castsShadow = 1;
    p.shadowRight = size;
    p.shadowDown = size;
    p.shadowColor = 0x80808080;
    return p;
}

Element needleElement(const FamilyValues& family)
{
    // The length and tip length come from the family, while the width of 4.7 is the same for every
    // gauge.
    PointerPayload p = pointerPayload({ 1, 4, kLineWidth, 0x40000000 }, { 1, 0, 1, 0xFF619FF3, 0xFFE7F0FA, 100 }, 2, 0.5f);
    p.width = 4.7;
    p.length = family.needleLength;
    p.tipLength = family.needleTipLength;
    return makeElement(kKindNeedle, "Needle", "Needle1", p);
}

Element capElement(const FamilyValues& family)
{
    PointerPayload p = pointerPayload({ 1, 4, kLineWidth, 0xFF929CA1 }, { 1, 0, 1, 0xFFB8C7CF, 0xFFAAADAE, 100 }, 0, 0.6f);
    // The diameter is stored as the width; length and tip length stay at their defaults, unlike
    // the needle's.
    p.width = family.capDiameter;
    return makeElement(kKindCap, "Cap", "Cap1", p);
}

Element rangeElement()
{
    BandPayload p;
    p.tapered = 1;
    p.insidePercent = 50.0;
    p.outsidePercent = 50.0;
    // These design angles are those of a full dial and are stored unchanged for quarter and arc
    // dials too: gauge 1018 has 90 and 180 in its layer but 30 and 300 here.
    p.designStartAngle = 30.0;
    p.designSweep = 300.0;
    // The band starts at 80 and spans 20, so it ends at 100, the layer's maximum.
    p.firstValue = 80.0;
    p.valueSpan = 20.0;
    p.outline = { 1, 5, kLineWidth, 0xA07D7D7D };
    // The first colour has alpha 0 and is fully transparent; the second is opaque.
    p.fill = { 1, 0, 3, 0x00000000, 0xFFF6F621, 100 };
    p.startWidth = 1.0;
    p.radius = 30.8;
    p.endWidth = 5.6;
    p.baseLine = 0;
    return makeElement(kKindRange, "圆表Range", "圆表Range1", p);
}

// Only the text size differs between families. The font's name is stored as text, so a replacement
// of another length could change the stream's size.
Element labelsElement(const FamilyValues& family)
{
    LabelsPayload p;
    p.word20 = 1;
    p.fontFace = "Tahoma";
    p.textColor = 0xFF193A68;
    p.textSize = family.labelSize;
    p.bold = 0;
    p.innerRadius = 37.4;
    p.decimals = 0;
    p.orientation = 2;
    p.minimumGapPercent = 10;
    p.turn = 0;
    p.showFirst = 1;
    p.showLast = 1;
    return makeElement(kKindLabels, "圆表刻度文字", "圆表刻度文字1", p);
}

// The two sets of marks differ in their fill, word 72 and the doubles at 80 and 88.
Element marksElement(std::string instance, const FillRun& fill, uint32_t word72, double d80, double d88)
{
    MarksPayload p;
    p.outline = { 1, 5, kLineWidth, 0xFF848484 };
    p.fill = fill;
    p.placement = 0;
    p.includeEnds = 1;
    p.subdivisions = 10;
    p.onSubdivisions = word72;
    p.minimumSpacing = 3;
    p.width = d80;
    p.length = d88;
    p.radius = 34.4;
    p.visible = 1;
    p.antialiased = 1;
    p.snapped = 1;
    return makeElement(kKindMarks, "圆表刻度", std::move(instance), p);
}

// Covers the whole scale, from 0 over a span of 100. Its radius of 34.4 equals that of the marks,
// so moving one without the other would separate them. Start and end widths are equal, in keeping
// with tapered being 0.
Element scaleBackgroundElement()
{
    BandPayload p;
    p.tapered = 0;
    p.insidePercent = 80.0;
    p.outsidePercent = 20.0;
    p.designStartAngle = 30.0;
    p.designSweep = 300.0;
    p.firstValue = 0.0;
    p.valueSpan = 100.0;
    p.outline = { 1, 5, kLineWidth, 0xFF3D4B65 };
    p.fill = { 1, 0, 0, 0x32808080, 0xFFF0F0F0, 100 };
    p.startWidth = 4.3;
    p.radius = 34.4;
    p.endWidth = 4.3;
    p.baseLine = 1;
    return makeElement(kKindScaleBackground, "圆表刻度背景", "圆表刻度背景1", p);
}

Element backgroundElement(const PanelLook& look, const FamilyValues& family)
{
    const bool full = isFullDial(look.family);
    BackgroundPayload p;
    p.outline = { 1, 4, kLineWidth, 0xFF777777 };
    p.face.one = 1;
    p.face.zero = 0;
    p.face.type = 3;
    p.face.color1 = 0xFFCCDAE2;
    p.face.color2 = 0xFFA9A9A9;
    p.face.accent = full ? kBackgroundThirdColour : kPartBackgroundAccentWord;
    // Stored for every family; the table gives 3 to all quarter and arc dials.
    p.face.style = look.styleIndex;
    p.rim = { 1, 0, 8, 0xFFB4C5CF, 0xFF000000, 100 };
    p.rimDrawn = 1;
    p.rimWidth = family.rimWidth;
    // Widening gives about 0.3000000119, so writing the double 0.3 here would change the stored
    // bytes.
    p.light = double(0.3f);   // the stored bits are those of the float 0.3, widened
    return makeElement(family.backgroundKind, "背景", "背景1", p);
}

} // namespace

const std::array<PanelLook, kPanelGaugeCount>& panelGaugeLooks()
{
    return kLooks;
}

// The index is checked by an assert alone, so in builds with NDEBUG the caller must keep it within
// 0 to 23. The reference is to the constant table and stays valid while the program runs.
const PanelLook& panelGaugeLook(int index)
{
    assert(index >= 0 && index < kPanelGaugeCount);
    return kLooks[static_cast<size_t>(index)];
}

GaugeFamily panelGaugeFamily(int index)
{
    return panelGaugeLook(index).family;
}

bool isFullDial(GaugeFamily family)
{
    return family == GaugeFamily::Full;
}

GaugeState panelGaugeState(int index)
{
    const PanelLook& look = panelGaugeLook(index);
    const FamilyValues& family = isFullDial(look.family) ? kFullValues : kPartValues;

    GaugeState state = makeState(kHimetricWidth, kHimetricHeight);
    // Every family gets the same ten elements with the same names; only numbers and the
    // background's kind vary, which lets all the streams have one size.
    state.elements = {
        rootElement(),
        layerElement(look, family),
        needleElement(family),
        capElement(family),
        rangeElement(),
        labelsElement(family),
        marksElement("圆表刻度1", { 1, 0, 0, 0xFFA5A5A5, 0xFFF3F3F3, 100 }, 1, 0.3, 1.6),
        marksElement("圆表刻度2", { 1, 0, 7, 0xFF789DCD, 0xFF7DA8DC, 100 }, 0, 1.7, 3.6),
        scaleBackgroundElement(),
        backgroundElement(look, family),
    };
    // Fills the length and the trailer, so it has to follow the last change to the elements.
    sealGaugeState(state);
    // The stored length does not count from the stream's first byte, so kLengthCountsFrom is added
    // to get the whole size. An added element or a name of another byte length would trip this
    // check, and kPanelStreamSize and kPanelDlgInitSize would have to change with it.
    assert(state.lengthAfter + kLengthCountsFrom == kPanelStreamSize);
    return state;
}

} // namespace res::looks
