#pragma once

// The numbers that shape the look: every ratio, radius and colour the renderer draws with, named
// once. What each one does to the stored fields is set out beside the look (GaugeLook.h). Private
// to the renderer and its tests: these are the drawing's tuning, not the library's interface.

namespace gaugectl {

namespace look {

// Bounds of the stored numbers as drawn
inline constexpr double kLongestLength = 200.0;        // U: twice the dial's diameter
inline constexpr double kLongestShadow = 10.0;         // U
inline constexpr double kDialLargestPercent = 300.0;   // the dial rectangle's width and height, of the control's
inline constexpr double kDialFarthestPercent = 200.0;  // its left and top edges, either way
inline constexpr double kLargestValue = 1e15;          // where doubles still count in whole units

// Labels
inline constexpr const char* kLabelFallbackFamily = "DejaVu Sans Condensed";
inline constexpr double kLabelShrinkStep = 0.94;       // factor per step when labels crowd
inline constexpr double kLabelMinimumPixels = 5.5;     // never shrink text below this
inline constexpr int kLabelMostSizes = 16;             // sizes tried, the smallest last
inline constexpr double kLabelLargestShare = 0.25;     // text no taller than this of the control's shorter side
// Face kept clear around a label's ink, in logical plus device pixels: 3 device pixels at ratio 1,
// 4 at ratio 2.
inline constexpr double kLabelClearLogical = 1.0;
inline constexpr int kLabelInkCoverage = 32;           // of 255: a pixel this covered is the label's ink
inline constexpr double kLabelClearDevice = 2.0;
inline constexpr double kLabelLegiblePixels = 7.0;     // smaller text grows toward this...
inline constexpr double kLabelMostGrowth = 1.25;       // ...by at most this factor, as text with room does

// Needle of shape 2
inline constexpr double kNeedleTailWidth = 0.70;       // tail end width, of the pivot width
inline constexpr double kNeedleTipWidth = 0.16;        // blunt tip width, of the pivot width
inline constexpr double kNeedleShoulder = 0.62;        // where the taper quickens, of the tip length
inline constexpr double kNeedleShoulderWidth = 0.62;   // width there, of the pivot width
inline constexpr double kNeedleFacetSplit = 0.5;       // where the lit flank meets the other
inline constexpr double kNeedleFacetSoftness = 0.08;   // blend either side of the split

inline constexpr double kNeedleEdgeDevice = 1.5;     // the outline's least width, device pixels
inline constexpr double kNeedleEdgeShade = 0.6;      // its colour: the body's darker one toward the outline's

// Bands
inline constexpr double kBandLeastOpacity = 0.45;    // the faint end of a fading band, of the strong end

// Marks
inline constexpr double kMarkShortestDevice = 3.5;   // least length, device pixels, with its antialiased ends

// Cap
inline constexpr double kCapDomeHighlight = 0.55;      // white in the dome's light spot
inline constexpr double kCapRingWidth = 0.16;          // darker ring at the cap's edge, of radius

// Shadows
inline constexpr double kShadowSoftness = 0.6;         // extra blur ring, of the offset length

// Background: rim, face and styles
inline constexpr double kDialRadius = 50.0;            // U: the dial is the circle of diameter 100 U
inline constexpr double kFanHubMargin = 5.0;           // U beyond the needle's tail: room for the rim
inline constexpr double kRimLimit = 1.0;               // widest rim of any style, of the rim width
inline constexpr double kFaceBlendStart = 0.55;        // fraction of the radius where type 3 starts
inline constexpr double kBezelStep = 0.62;             // raised part of style 2's bezel, of the bezel
inline constexpr double kDoubleRingOuter = 0.48;       // style 5: outer ring, gap, inner ring, of the rim
inline constexpr double kDoubleRingGap = 0.22;
inline constexpr int kKnurlCount = 72;                 // ridges around the knurled bezel, at most
inline constexpr double kKnurlLeastPitch = 6.0;        // device pixels from ridge to ridge, at least
inline constexpr double kHubZone = 0.56;               // dark hub of style 8, of the face radius
inline constexpr double kHubDepth = 0.82;              // its edge: face colour toward the rim's dark
inline constexpr double kPlateCorner = 9.0;            // U, corner radius of the panel plate
inline constexpr double kScrewRadius = 2.6;            // U
inline constexpr double kGlassHeight = 0.58;           // glass highlight, of the face diameter
inline constexpr double kGlassWidth = 0.86;            // its half width, of the face radius
inline constexpr double kGlassTop = 0.96;              // its top above the centre, of the face radius
inline constexpr double kGlassReflectionAt = 0.78;     // the faint reflection below the centre,
inline constexpr double kGlassReflectionSize = 0.5;    // its size, of the face radius,
inline constexpr double kGlassReflectionStrength = 0.8;// and its opacity, per unit of light
// Tones: how far a stored colour moves toward white (lift) or toward the rim's dark second
// colour (shade) where a style lights or shades it.
inline constexpr double kLiftSlight = 0.2;
inline constexpr double kLift = 0.35;
inline constexpr double kLiftBright = 0.55;
inline constexpr double kShadeSoft = 0.45;
inline constexpr double kShade = 0.6;
inline constexpr double kShadeDeep = 0.75;
inline constexpr double kMetalContrast = 0.5;          // a metallic ring from light to shade
inline constexpr double kStepLine = 0.5;               // U: thin lines between a rim's parts
inline constexpr double kGlassStrength = 2.6;          // glass highlight opacity, per unit of light
inline constexpr double kWhiteFace = 0.6;              // style 1: the face colours toward white
inline constexpr double kBrushedPitch = 2.4;           // U between the rings of style 2's turned face
inline constexpr double kBrushedLeastPitch = 4.0;      // device pixels between them, at least
inline constexpr double kGunmetal = 0.62;              // style 18: its flat ring, rim colours mixed
inline constexpr double kSunkenShadow = 0.7;           // style 18: inner shadow width, of the rim
inline constexpr double kAccentRingShare = 0.36;       // style 19: accent ring, of the rim

// Keyboard focus: a thin ring in the face's ink just inside the gauge's outer edge.
inline constexpr double kFocusRingWidth = 1.5;         // logical pixels, at any size

} // namespace look

} // namespace gaugectl
