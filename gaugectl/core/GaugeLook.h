#pragma once

/// @file
/// How the renderer reads the stored fields of a gauge state, and the numbers that shape the look.
/// What each stored field is (its name, unit and one line) is said once, in the lists of fields
/// (gaugectl/format/GaugeState.h); this note says what the renderer derives from them: shares,
/// clamps, fallbacks, and how each choice is drawn. The renderer reads a GaugeLook, never the raw
/// payloads: each element's look is its payload with every number held to what a look can have,
/// and the derived values as functions, so a field named in its list is there to draw with as it
/// stands. Every ratio, radius and colour the renderer draws with is named once, in the
/// renderer's private LookTuning.h (the k... names in this note).
///
/// Units
///   U        one hundredth of the dial's diameter. The dial is the largest circle inside the
///            dial rectangle of the control layer (a rectangle in percent of the control, which
///            may reach outside it). Every length stored in a drawn element is in U, so a look
///            keeps its proportions at any size; line widths below one device pixel are drawn
///            as one-device-pixel hairlines.
///   angle    degrees from straight down, growing clockwise on the screen. A value v lies at
///            start + sweep * (v - minimum) / (maximum - minimum), computed in one place
///            (GaugeGeometry::angleOf) for the needle, the bands, the marks and the labels.
///            A JSON look may lay its scale otherwise (ScaleMapping: logarithmic, square root, a
///            table); then v lies at start + sweep * fraction(v), through the same function, and
///            the major marks stand at equal angles, each at the value found there. Subdivisions
///            split the values between two majors evenly (9 of a decade: 2, 3, ... 9).
///
/// Shared runs
///   outline run  (1, style, width, colour)
///       style 4  the line is drawn over the fill, centred on the shape's edge;
///       style 5  a keyline: the line is drawn beneath the fill, so only its outer half shows
///                and the fill keeps its full extent (bands and marks show exactly their values).
///       width    in U; a line no wider than a device pixel is a one-device-pixel hairline.
///   fill run     (1, 0, type, first colour, second colour, 100)
///       type 0   flat: the first colour laid over the second (a translucent first colour
///                tints the second, an opaque one hides it). Every element.
///       type 1   lit across: needle, across its width, the flank toward rising values in the
///                first colour meeting the other flank's second colour at kNeedleFacetSplit (a
///                faceted blade); cap, from its upper left to its lower right; band, from its
///                inner edge to its outer edge.
///       type 3   along the run: band, from its first value to its last, around the centre; face,
///                from the centre (held to kFaceBlendStart of the radius) out to the edge; mark,
///                inner end to outer end; needle, pivot to tip; cap, centre to edge.
///       type 7   along the length: as type 3 for marks, needles and caps; bands as type 1.
///       type 8   metallic, for rims: a conical sweep that catches the light twice around the
///                ring, first colour in the light, shading toward the second.
///       An element given a type not listed for it draws flat.
///       Colours are 0xAARRGGBB; alpha 00 is fully transparent. A gradient end of alpha 00 takes
///       the hue of the other end, so a fade from transparent fades that colour in.
///
/// Stored numbers out of reason
///   Every stored number is drawn as the nearest value a look can have, so that any stream the
///   reader accepts draws in bounded time and memory: lengths and radii within kLongestLength U
///   (lengths, widths and text sizes not below 0), shadow offsets within kLongestShadow U, the
///   dial rectangle's edges within kDialFarthestPercent and its width and height within 0 to
///   kDialLargestPercent percent of the control (so that what it draws stays within a few times
///   the control's pixels), the sweep within one turn, a start angle of more than one turn taken
///   round to within half a turn, values of the scale and bands within kLargestValue, opacities
///   within 0 to 100 percent. A field that holds no number at all (NaN) is drawn as its usual
///   value: 0, a dial filling the control, opacities of 100 percent.
///
/// Painting order, back to front: backgrounds, scale backgrounds, ranges, marks, labels (elements
/// of one kind in reverse stream order), then the needle, then the cap over the pivot.
///
/// Needle (1515) and cap (1507)
///   shape    0 a disc, 1 a straight bar, 2 a tapered pointer with a counterweight tail; the cap
///            is drawn as a disc (its shape is 0) with a dome's light and edge.
///   fillOpacity/outlineOpacity  percent, clamped to 0..100.
///   castsShadow  1: the element casts a shadow at (shadowRight, shadowDown) U, in shadowColor,
///            softened at its edge by kShadowSoftness.
///   width    needle: width at the pivot; cap: diameter.
///   length, tipLength  needle: tail end to tip, pivot to tip (the tail is length - tipLength).
///   The needle shows a value clamped to the scale; the cap sits on the pivot over the needle.
///   The needle's outline is drawn at least kNeedleEdgeDevice device pixels wide, in the darker
///   of its body's colours shaded toward the outline's colour (kNeedleEdgeShade): its edge stands
///   out from a light face, its light flank from a dark one.
///
/// Range (1523) and scale background (1524): bands that follow the scale
///   tapered  1: the width tapers linearly from startWidth at the first value to endWidth at the
///            last; 0: the band keeps startWidth.
///   insidePercent/outsidePercent  shares of the band's width inside / outside its reference
///            radius, taken as a fraction of their sum (50/50 centres the band); both 0 centre it.
///   designStartAngle/designSweep  not drawn: the band follows the angle function of its layer.
///   firstValue, valueSpan  the band covers firstValue .. firstValue + valueSpan of the scale.
///   radius   reference radius, U.
///   baseLine 1: the outline runs along the reference radius only, as the scale's base line on
///            which the marks end; 0: the outline runs around the band.
///   The range is the band from 80 to 100 that widens from 1.0 to 5.6 U, centred on the inner end
///   of the major marks, fading in from transparent to yellow; the scale background is the
///   track under the marks, from 0 to 100.
///   A band's fill never fades below kBandLeastOpacity of its stronger end, so that the whole of
///   its span shows; a band whose fill is wholly transparent draws no outline either.
///
/// Scale labels (1521)
///   font face  the family asked for first; where it is missing the near fallback
///              kLabelFallbackFamily stands in (DejaVu Sans Condensed: a humanist sans of the
///              same family of designs, with digits of nearly the same width).
///   textSize the font's pixel size, in U; text that would come out smaller than
///            kLabelLegiblePixels grows toward it, by kLabelMostGrowth at most, and text that
///            has room at that size grows on while the room allows, to kLabelMostGrowth of it.
///   bold     1: bold.          innerRadius  where the labels' inner edges stand, where the room
///            allows (below).
///   decimals at most 6.        orientation  2 is upright, the only one drawn.
///   minimumGapPercent  where labels would come closer the text is made smaller until they do not.
///   turn     extra turn of each label, degrees.
///   showFirst/showLast  1: the first / last label is shown.
///   Labels stand at the major marks, each centred on its mark's angle, and show the values
///   there (written as the look's LabelText says: plain numbers with decimals from a stream); where more major marks stand than labels of kLabelMinimumPixels fit round the dial,
///   only every few of them is labelled. Each keeps face around its ink (kLabelClearLogical plus
///   kLabelClearDevice device pixels) toward the scale (the sector the marks and the range fill),
///   the rim and its neighbours: it moves from innerRadius toward the scale where the rim is near,
///   and where even that
///   leaves too little room all labels shrink together, to kLabelMinimumPixels at the least. A
///   label with no room even then stands where along its ray it keeps the most face toward the
///   scale and the rim alike. A label at an end of the scale with no room on its ray first turns
///   past that end, into the face the scale leaves free, by no more than its own size. The face
///   around a label is counted from the rows of pixels its ink covers, not from its box. The
///   scale counts from the centre out to its outer edge, and past its ends by half the widest
///   mark, as far as the marks at the ends reach.
///   Upright labels are measured as drawn (full hinting, on whole device pixels).
///
/// Scale marks (1519), one element per set
///   placement  0: the marks reach inward from radius; 1: outward; 2: centred on it.
///   includeEnds  1: marks stand at both ends of the scale too.
///   subdivisions  per major interval, 1 to 100. Fewer are drawn (the largest divisor that fits)
///            where neighbours would stand closer than minimumSpacing pixels, or than one pixel.
///   onSubdivisions  0: the set stands on the major divisions; 1: on the subdivisions between them.
///   visible/antialiased/snapped  1: the set is drawn / antialiased / snapped to device pixels
///            where a mark is horizontal or vertical (so thin marks stay sharp).
///   A mark no wider than a device pixel is a one-device-pixel line in its outline colour (its
///   keyline would cover it whole), or in its fill colour where the outline is transparent.
///   No mark is shorter than kMarkShortestDevice device pixels (it grows from the end on its
///   radius); a wider mark's keyline shows a full device pixel around its fill, and the fill
///   gives way at the radius so that the mark still ends there.
///
/// Background (1508: full dials; 1509: quarter and arc dials)
///   outline run   the dial's outer edge line.
///   face          the face's fill; face.style its construction (FaceStyle below). face.accent is
///                 the accent of the styles that have one in 1508; 1509 stores 100 there and
///                 takes the face's first colour as its accent.
///   rim           (type 8, first, second): a metallic ring of width rimWidth U, drawn where
///                 rimDrawn is 1.
///   light         the strength of the light on the face (glass highlights, bevels and sheen),
///                 clamped to 0..1; not a number reads as 0.
///   1508 is a round dial; 1509 is a fan that follows the scale: the sector of the sweep grown
///   on every side by the hub radius (the needle's tail or the cap's radius, whichever is
///   longer, plus kFanHubMargin), so its straight edges run parallel to the scale's end rays,
///   like a dial cut along them, and the pivot has room for the cap and the tail. A fan of more
///   than 180 degrees is drawn round. A quarter (a fan of 90 degrees starting on an axis) is the
///   quarter disc that runs on, on the pivot's side, to the control's edges, where the panel's
///   neighbouring quarters take the dial up: no rim or outline closes it off there. Every style keeps its rim within kRimLimit times rimWidth of
///   the edge so that the labels' ring stays clear.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/LookExtras.h"
#include "gaugectl/format/GaugeState.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gaugectl {

/// Face constructions, in the order of their stored style index (the number after each);
/// faceStyleFromIndex reads the index. Unknown indices draw as Satin.
enum class FaceStyle {
    Flat,                ///< 0: one even face, a thin line around it
    ChromeRing,          ///< 1: bright chrome rim around a radial face
    BevelledBezel,       ///< 2: broad raised bezel lit from the upper left, sunken face
    Satin,               ///< 3: radial face, slim metallic rim
    GlassDome,           ///< 4: satin face under a domed glass highlight
    DoubleRing,          ///< 5: two concentric rims with a dark gap
    WarmFace,            ///< 7: the accent colour warms the face's centre
    DarkHub,             ///< 8: light scale ring around a dark hub
    KnurledBezel,        ///< 9: ridged bezel like a coin edge
    PanelPlate,          ///< 17: square instrument plate with four screws
    Sunken,              ///< 18: face recessed under an inner shadow
    AccentRing,          ///< 19: vertical face gradient inside an accent-coloured ring
};
/// How many face styles there are.
inline constexpr size_t kFaceStyleCount = static_cast<size_t>(FaceStyle::AccentRing) + 1;

/// Outline run styles. Any other stored style is drawn over the fill, as style 4.
enum class OutlineStyle {
    OverFill = 4,        ///< the line over the fill, centred on the shape's edge
    Keyline = 5,         ///< the line beneath the fill: only its outer half shows
};

/// Fill run types. Any other stored type draws flat, as type 0.
enum class FillType {
    Flat = 0,            ///< the first colour laid over the second
    LitAcross = 1,       ///< across the element's width, or from the upper left
    AlongRun = 3,        ///< along the band's values, or from the centre out
    AlongLength = 7,     ///< along a mark, needle or cap; a band's as LitAcross
    Metallic = 8,        ///< a rim's metal ring
};

/// Where a set of marks stands on its radius (placement of 1519). Any other stored value reaches
/// inward, as 0.
enum class MarkPlacement {
    Inward = 0,          ///< from the radius toward the centre
    Outward = 1,         ///< from the radius outward
    Centred = 2,         ///< centred on the radius
};

/// A needle's shape (shape of 1515). Any other stored value is a tapered pointer, as 2.
enum class NeedleShape {
    Disc = 0,            ///< a disc on the pivot
    Bar = 1,             ///< a straight bar
    Tapered = 2,         ///< with a counterweight tail
};

/// An element's outline as drawn.
struct OutlineLook {
    OutlineStyle style = OutlineStyle::OverFill;   ///< over or beneath the fill
    double width = 0.0;      ///< U
    QColor color;            ///< line colour
};

/// An element's fill as drawn.
struct FillLook {
    FillType type = FillType::Flat;   ///< how the two colours are laid
    QColor first;                     ///< first colour
    QColor second;                    ///< second colour
};

/// An outline run as drawn: its style read by outlineStyleFromCode, its colour as a QColor.
GAUGECORE_EXPORT OutlineLook outlineOf(const gaugectl::format::OutlineRun& run);
/// A fill run as drawn: its type read by fillTypeFromCode, its colours as QColors.
GAUGECORE_EXPORT FillLook fillOf(const gaugectl::format::FillRun& run);

// Each look below is its element's payload as drawn: flags read 1 or 0 (any stored value but 1 is
// 0), and numbers are held to what a look can have (see "Stored numbers out of reason" above).

/// The runs of an element that has an outline and a fill, as drawn.
template <typename Stored>
struct OutlinedLook : Stored {
    /// The element's outline run as drawn.
    OutlineLook outlineLook() const { return outlineOf(this->outline); }
    /// The element's fill run as drawn.
    FillLook fillLook() const { return fillOf(this->fill); }
};

/// A needle or the cap: its payload as drawn.
struct GAUGECORE_EXPORT PointerLook : OutlinedLook<gaugectl::format::PointerPayload> {
    std::string instanceName;      ///< the element's instance name ("Needle1")
    NeedleMotion motion;           ///< how the needle reaches a new value (at once, from a stream)
    std::optional<NeedleFollow> follows;   ///< the needle whose extreme it holds, where it holds one

    /// The needle's shape; the cap is drawn as a disc whatever it stores.
    NeedleShape needleShape() const;
    double fillAlpha() const;      ///< fillOpacity as a fraction
    double outlineAlpha() const;   ///< outlineOpacity as a fraction
    QPointF shadowOffset() const;  ///< U
};

/// A range band or the scale background: its payload as drawn.
struct GAUGECORE_EXPORT BandLook : OutlinedLook<gaugectl::format::BandPayload> {
    bool scaleBackground = false;  ///< kind 1524: the track under the marks, part of the face's print
    std::optional<BandZone> zone;  ///< the zone a range band marks, where its look names one

    /// The share of the band's width inside its radius; with outsideShare() it adds up to 1.
    double insideShare() const;
    /// The share of the band's width outside its radius.
    double outsideShare() const;
};

/// A set of scale labels: its payload as drawn.
struct GAUGECORE_EXPORT LabelsLook : gaugectl::format::LabelsPayload {
    LabelText text;                ///< how the values are written (plain numbers from a stream)

    QString family() const;        ///< the font family asked for
    QColor color() const;          ///< text colour
    double minimumGap() const;     ///< fraction of the text size
};

/// A set of scale marks: its payload as drawn.
struct GAUGECORE_EXPORT MarksLook : OutlinedLook<gaugectl::format::MarksPayload> {
    /// Where the marks stand on their radius.
    MarkPlacement markPlacement() const;
};

/// A background: its payload as drawn.
struct GAUGECORE_EXPORT BackgroundLook : gaugectl::format::BackgroundPayload {
    bool fan = false;        ///< kind 1509

    OutlineLook outlineLook() const;   ///< the dial's outer edge line
    FillLook faceLook() const;         ///< the face's fill
    QColor accent() const;             ///< the accent of the styles that have one
    FaceStyle style() const;           ///< the face's construction
    FillLook rimLook() const;          ///< the rim's metal
};

/// A drawn element in painting order, back to front.
struct LayerItem {
    /// Which vector of GaugeLook the item is in.
    enum class Kind {
        Background,   ///< backgrounds
        Band,         ///< bands
        Marks,        ///< marks
        Labels,       ///< labels
    };
    Kind kind;               ///< which vector of GaugeLook
    size_t index;            ///< into the vector of its kind
};

/// Everything the renderer needs, resolved once from a gauge state.
struct GAUGECORE_EXPORT GaugeLook {
    gaugectl::format::LayerPayload layer;      ///< the control layer, its numbers bounded
    bool hasLayer = false;                     ///< false where the state has no control layer
    ScaleMapping scale;                        ///< how the layer's scale lays values along its sweep
    std::vector<BackgroundLook> backgrounds;   ///< the backgrounds, in stream order
    std::vector<BandLook> bands;               ///< the range bands and scale backgrounds
    std::vector<MarksLook> marks;              ///< the sets of marks
    std::vector<LabelsLook> labels;            ///< the sets of labels
    std::vector<PointerLook> needles;          ///< the needles, in stream order
    std::vector<PointerLook> caps;             ///< the caps, in stream order
    std::vector<LayerItem> staticOrder;   ///< background, scale background, range, marks, labels

    /// The look of state, every number bounded as the notes above say, with what extras say of its
    /// scale and labels beyond the stream. A scale mapping that cannot serve the layer's range (a
    /// logarithm of a range not above 0) is drawn linear.
    static GaugeLook fromState(const gaugectl::format::GaugeState& state, const LookExtras& extras = {});
};

/// A stored colour (0xAARRGGBB) as a QColor.
GAUGECORE_EXPORT QColor colorFromArgb(gaugectl::format::Argb argb);
/// The stored codes as the renderer reads them, each unknown code as its enum's note says.
GAUGECORE_EXPORT FaceStyle faceStyleFromIndex(uint32_t index);
/// An outline's stored style code as drawn.
OutlineStyle outlineStyleFromCode(uint32_t code);
/// A fill's stored type code as drawn.
FillType fillTypeFromCode(uint32_t code);
/// A set of marks' stored placement code as drawn.
MarkPlacement markPlacementFromCode(uint32_t code);
/// A needle's stored shape code as drawn.
NeedleShape needleShapeFromCode(uint32_t code);

} // namespace gaugectl
