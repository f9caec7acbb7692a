#include "IconArt.h"

#include "gaugectl/core/GaugeRenderer.h"
#include "res/looks/PanelLooks.h"
#include "gaugectl/format/GaugeStream.h"

#include <QPainter>

#include <algorithm>
#include <string>
#include <variant>

namespace res::tools {

namespace {

// The icon starts from the panel's chrome-ring dial and makes everything bolder.
constexpr int kBaseLook = 1;
constexpr int kMinorMarksFrom = 64;          // pixels; smaller icons show the major marks only
constexpr int kFewMarksBelow = 32;           // pixels; smaller icons mark the quarters only
constexpr int kShadowsFrom = 32;             // pixels; below, a shadow only smudges the needle

constexpr gaugectl::format::Argb kFaceLight = 0xFFF7F9FB;
constexpr gaugectl::format::Argb kFaceShade = 0xFFC4D0D9;
constexpr gaugectl::format::Argb kRimLight = 0xFFD5DEE4;
constexpr gaugectl::format::Argb kRimShade = 0xFF1E2328;
constexpr gaugectl::format::Argb kMarkColour = 0xFF22303E;
constexpr gaugectl::format::Argb kNeedleLight = 0xFFFF7043;
constexpr gaugectl::format::Argb kNeedleShade = 0xFFC21C0A;
constexpr gaugectl::format::Argb kNeedleEdge = 0xFF6E1205;
constexpr gaugectl::format::Argb kCapLight = 0xFF56616B;
constexpr gaugectl::format::Argb kCapShade = 0xFF161B20;
constexpr gaugectl::format::Argb kRangeFrom = 0x00F5C518;
constexpr gaugectl::format::Argb kRangeTo = 0xFFE53515;

constexpr double kMarksRadius = 40.5;        // U, outer end of the marks
constexpr double kMajorLength = 9.5;
constexpr double kMajorWidth = 3.4;
constexpr double kMinorLength = 4.0;
constexpr double kMinorWidth = 1.1;
constexpr double kRangeRadius = 33.0;        // U, where the red zone runs under the marks
constexpr double kNeedleWidth = 9.0;         // U at the pivot
constexpr double kNeedleTip = 39.0;          // U, pivot to tip
constexpr double kNeedleTail = 9.0;          // U behind the pivot
constexpr double kCapDiameter = 19.0;
constexpr double kRimWidth = 5.5;

template <typename Payload>
Payload* payloadOf(gaugectl::format::GaugeState& state, uint32_t kind, size_t nth = 0)
{
    for (gaugectl::format::Element& element : state.elements) {
        if (element.kind != kind)
            continue;
        if (nth-- == 0)
            return std::get_if<Payload>(&element.payload);
    }
    return nullptr;
}

// Sizes in U, kept at a least width in pixels so that the needle, the cap and the marks keep a whole
// pixel or more of ink when the dial is small.
constexpr double kLeastMarkPixels = 1.25;
constexpr double kLeastMarkLengthPixels = 2.5;
constexpr double kLeastNeedlePixels = 2.4;
constexpr double kLeastCapPixels = 3.6;

double atLeastPixels(double units, double pixels, int iconPixels, float dialPercent)
{
    const double pixelsPerUnit = iconPixels * dialPercent / 100.0 / 100.0;
    return std::max(units, pixels / pixelsPerUnit);
}

} // namespace

gaugectl::format::GaugeState iconGaugeState(int pixels)
{
    using namespace gaugectl::format;
    GaugeState state = res::looks::panelGaugeState(kBaseLook);
    constexpr float kDial = 97.0f;   // percent of the icon
    const auto least = [pixels](double units, double leastPixels) { return atLeastPixels(units, leastPixels, pixels, kDial); };
    std::erase_if(state.elements, [](const Element& e) { return e.kind == kKindLabels; });

    if (auto* root = payloadOf<RootPayload>(state, kKindRoot)) {
        root->width = static_cast<float>(pixels);
        root->height = static_cast<float>(pixels);
    }
    if (auto* layer = payloadOf<LayerPayload>(state, kKindLayer)) {
        *layer = { (100.0f - kDial) / 2, (100.0f - kDial) / 2, kDial, kDial, 45.0, 270.0, 0.0, 100.0, pixels < kFewMarksBelow ? 5u : 6u, layer->word52 };
    }
    if (auto* needle = payloadOf<PointerPayload>(state, kKindNeedle)) {
        needle->outline = { 1, 4, 0.6f, kNeedleEdge };
        needle->fill = { 1, 0, 1, kNeedleLight, kNeedleShade, 100 };
        needle->width = least(kNeedleWidth, kLeastNeedlePixels);
        needle->length = kNeedleTip + kNeedleTail;
        needle->tipLength = kNeedleTip;
        needle->shadowRight = needle->shadowDown = 1.2f;
        needle->castsShadow = pixels >= kShadowsFrom ? 1 : 0;
    }
    if (auto* cap = payloadOf<PointerPayload>(state, kKindCap)) {
        cap->outline = { 1, 4, 0.6f, kCapShade };
        cap->fill = { 1, 0, 1, kCapLight, kCapShade, 100 };
        cap->width = least(kCapDiameter, kLeastCapPixels);
        cap->shadowRight = cap->shadowDown = 1.2f;
        cap->castsShadow = pixels >= kShadowsFrom ? 1 : 0;
    }
    if (auto* range = payloadOf<BandPayload>(state, kKindRange)) {
        range->firstValue = 70.0;
        range->valueSpan = 30.0;
        range->designStartAngle = 45.0;
        range->designSweep = 270.0;
        range->outline = { 1, 5, 0.0f, 0x00000000 };
        // Small icons show the red zone flat and even: a fade would leave only its last pixel.
        const bool small = pixels < kFewMarksBelow;
        range->tapered = small ? 0 : 1;
        range->fill = small ? FillRun { 1, 0, 0, kRangeTo, kRangeTo, 100 } : FillRun { 1, 0, 3, kRangeFrom, kRangeTo, 100 };
        range->startWidth = small ? least(0, kLeastMarkPixels) : 2.0;
        range->endWidth = 10.0;
        range->radius = kRangeRadius;
    }
    // No track under the marks: on so small a face it only blurs them.
    std::erase_if(state.elements, [](const Element& e) { return e.kind == kKindScaleBackground; });
    if (auto* minor = payloadOf<MarksPayload>(state, kKindMarks, 0)) {
        minor->outline = { 1, 5, 0.0f, 0x00000000 };
        minor->fill = { 1, 0, 0, kMarkColour, kMarkColour, 100 };
        minor->subdivisions = 5;
        minor->minimumSpacing = 2;
        minor->width = kMinorWidth;
        minor->length = kMinorLength;
        minor->radius = kMarksRadius;
        minor->visible = pixels >= kMinorMarksFrom ? 1 : 0;
    }
    if (auto* major = payloadOf<MarksPayload>(state, kKindMarks, 1)) {
        major->outline = { 1, 5, 0.0f, 0x00000000 };
        major->fill = { 1, 0, 0, kMarkColour, kMarkColour, 100 };
        major->width = least(kMajorWidth, kLeastMarkPixels);
        major->length = least(kMajorLength, kLeastMarkLengthPixels);
        major->radius = kMarksRadius;
        major->snapped = 0;
    }
    if (auto* background = payloadOf<BackgroundPayload>(state, kKindBackground)) {
        background->outline = { 1, 4, 0.5f, 0xFF2A3036 };
        background->face.type = 3;
        background->face.color1 = kFaceLight;
        background->face.color2 = kFaceShade;
        background->rim = { 1, 0, 8, kRimLight, kRimShade, 100 };
        background->rimWidth = kRimWidth;
    }
    sealGaugeState(state);
    return state;
}

QImage renderIcon(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const gaugectl::GaugeRenderer renderer(iconGaugeState(pixels));
        renderer.paint(painter, QSizeF(pixels, pixels), kIconValue);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace res::tools
