// What the look derives from the stored fields: flags read as 1 or 0, numbers held to what a look
// can have (not-a-number drawn as the usual value), the band's shares, and what each element takes
// from its kind and header.

#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/LookTuning.h"
#include "gaugectl/format/GaugeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

namespace fmt = gaugectl::format;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Takes a base state, swaps its element list for the one given, and derives the look from it. The
// order of the arguments is therefore the stream order. Tests reach an element through the list of
// its kind, so `at(0)` is the first of that kind in the look and not the first argument.
gaugectl::GaugeLook lookOf(std::initializer_list<fmt::Element> elements)
{
    fmt::GaugeState state = fmt::makeState(3493, 3360);
    state.elements.assign(elements);
    return gaugectl::GaugeLook::fromState(state);
}

// One element of each kind with flags is built for every stored word, and each flag in it gets
// that same word. The words are picked to catch the loose readings: a test for non-zero would take
// 2 as set, and a test of the lowest bit would take 0xFFFFFFFF as set.
TEST(GaugeLookTest, FlagsReadOneAsSetAndAnythingElseAsClear)
{
    for (const uint32_t stored : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        fmt::BandPayload band;
        band.tapered = stored;
        band.baseLine = stored;
        fmt::MarksPayload marks;
        marks.visible = marks.includeEnds = marks.snapped = stored;
        fmt::PointerPayload needle;
        needle.castsShadow = stored;
        fmt::BackgroundPayload background;
        background.rimDrawn = stored;
        fmt::LabelsPayload labels;
        labels.bold = labels.showFirst = stored;

        const auto look = lookOf({ fmt::makeElement(fmt::kKindRange, "", "", band), fmt::makeElement(fmt::kKindMarks, "", "", marks),
                                   fmt::makeElement(fmt::kKindNeedle, "", "Needle1", needle),
                                   fmt::makeElement(fmt::kKindBackground, "", "", background),
                                   fmt::makeElement(fmt::kKindLabels, "", "", labels) });
        const uint32_t expected = stored == 1 ? 1 : 0;
        EXPECT_EQ(look.bands.at(0).tapered, expected) << stored;
        EXPECT_EQ(look.bands.at(0).baseLine, expected) << stored;
        EXPECT_EQ(look.marks.at(0).visible, expected) << stored;
        EXPECT_EQ(look.marks.at(0).includeEnds, expected) << stored;
        EXPECT_EQ(look.marks.at(0).snapped, expected) << stored;
        EXPECT_EQ(look.needles.at(0).castsShadow, expected) << stored;
        EXPECT_EQ(look.backgrounds.at(0).rimDrawn, expected) << stored;
        EXPECT_EQ(look.labels.at(0).bold, expected) << stored;
        EXPECT_EQ(look.labels.at(0).showFirst, expected) << stored;
        // A stored word that is no flag keeps its value.
        EXPECT_EQ(look.labels.at(0).turn, 0u);
    }
}

// Each case writes a single field through `store` and reads the derived value back through `read`,
// so a row stands for one rule of `PointerLook` and a new rule needs only a new row.
TEST(GaugeLookTest, NumbersAreHeldToWhatALookCanHave)
{
    struct Case {
        const char* what;
        std::function<void(fmt::PointerPayload&)> store;
        std::function<double(const gaugectl::PointerLook&)> read;
        double expected;
    };
    // The limits come from the tuning header, so a retuned limit moves the expected values along
    // with it.
    const double longest = gaugectl::look::kLongestLength;
    const double shadow = gaugectl::look::kLongestShadow;
    const Case cases[] = {
        { "width in reason", [](auto& p) { p.width = 4.7; }, [](const auto& l) { return l.width; }, 4.7 },
        { "negative width", [](auto& p) { p.width = -3; }, [](const auto& l) { return l.width; }, 0.0 },
        { "endless width", [](auto& p) { p.width = kInf; }, [](const auto& l) { return l.width; }, longest },
        { "width not a number", [](auto& p) { p.width = kNaN; }, [](const auto& l) { return l.width; }, 0.0 },
        { "length toward the tail", [](auto& p) { p.length = -1e300; }, [](const auto& l) { return l.length; }, -longest },
        { "tip not a number", [](auto& p) { p.tipLength = kNaN; }, [](const auto& l) { return l.tipLength; }, 0.0 },
        { "outline width", [](auto& p) { p.outline.width = 1e30f; }, [](const auto& l) { return l.outlineLook().width; }, longest },
        { "fill opacity above 100", [](auto& p) { p.fillOpacity = 250; }, [](const auto& l) { return l.fillAlpha(); }, 1.0 },
        { "fill opacity in reason", [](auto& p) { p.fillOpacity = 40; }, [](const auto& l) { return l.fillAlpha(); }, 0.4 },
        { "outline opacity not a number", [](auto& p) { p.outlineOpacity = std::nanf(""); },
          [](const auto& l) { return l.outlineAlpha(); }, 1.0 },
        { "outline opacity below 0", [](auto& p) { p.outlineOpacity = -5; }, [](const auto& l) { return l.outlineAlpha(); }, 0.0 },
        { "shadow far right", [](auto& p) { p.shadowRight = 1e9f; }, [](const auto& l) { return l.shadowOffset().x(); }, shadow },
        { "shadow far up", [](auto& p) { p.shadowDown = -1e9f; }, [](const auto& l) { return l.shadowOffset().y(); }, -shadow },
    };
    for (const Case& c : cases) {
        fmt::PointerPayload needle;
        // Both opacities start at 100 and `store` runs afterwards, so a case about opacity
        // overrides a known full value and the other cases never depend on the payload's defaults.
        needle.fillOpacity = needle.outlineOpacity = 100;
        c.store(needle);
        const auto look = lookOf({ fmt::makeElement(fmt::kKindNeedle, "", "Needle1", needle) });
        // The tolerance allows for rounding, as in 40 percent read as 0.4. A not-a-number that got
        // through would fail here too, since no comparison with it holds.
        EXPECT_NEAR(c.read(look.needles.at(0)), c.expected, 1e-6) << c.what;
    }
}

// The inside share is the inside percentage over the sum of both, after negative and not-a-number
// entries count as 0: 80 and 20 give 0.8, while -30 and 10 become 0 and 10 and give 0. With a sum
// of 0 there is nothing to divide by, and the share is 0.5.
TEST(GaugeLookTest, BandSharesAddUpAndUntaperedBandsKeepTheirStartWidth)
{
    struct Case {
        double inside, outside;
        uint32_t tapered;
        double insideShare, endWidth;
    };
    const Case cases[] = {
        { 50, 50, 1, 0.5, 5.6 },     // centred
        { 80, 20, 1, 0.8, 5.6 },
        { 0, 0, 1, 0.5, 5.6 },       // no shares at all centre the band
        { -30, 10, 0, 0.0, 1.0 },    // a negative share counts as none
        { kNaN, 10, 2, 0.0, 1.0 },   // a tapered flag other than 1 is not tapered
    };
    for (const Case& c : cases) {
        fmt::BandPayload band;
        band.insidePercent = c.inside;
        band.outsidePercent = c.outside;
        band.tapered = c.tapered;
        // The two widths differ on purpose: a tapered band must keep 5.6 at its end, and an
        // untapered one must report the start width, 1.0, there.
        band.startWidth = 1.0;
        band.endWidth = 5.6;
        const auto look = lookOf({ fmt::makeElement(fmt::kKindRange, "", "", band) });
        const gaugectl::BandLook& b = look.bands.at(0);
        EXPECT_DOUBLE_EQ(b.insideShare(), c.insideShare) << c.inside << "/" << c.outside;
        EXPECT_DOUBLE_EQ(b.insideShare() + b.outsideShare(), 1.0) << c.inside << "/" << c.outside;
        EXPECT_DOUBLE_EQ(b.endWidth, c.endWidth) << c.inside << "/" << c.outside;
    }
}

TEST(GaugeLookTest, ElementsTakeWhatTheirKindAndHeaderSay)
{
    fmt::BackgroundPayload fan;
    fan.face.color1 = 0xFF102030;
    fan.face.accent = 100;   // the fan form stores 100 where the round form has its accent
    fan.face.style = 4;
    // Copied after the shared face fields are set, so the two backgrounds differ in their stored
    // accent alone. The fan must then answer `accent()` with its `color1`, and the round one with
    // the accent it stores.
    fmt::BackgroundPayload round = fan;
    round.face.accent = 0xFFA0B0C0;
    fmt::LabelsPayload labels;
    labels.fontFace = "Bahnschrift";
    // Far above what a label can show; the look must cut it to 6.
    labels.decimals = 40;
    labels.minimumGapPercent = 25;
    labels.textColor = 0x80FF0000;
    fmt::MarksPayload marks;
    // Zero subdivisions must come out as 1, and the unknown placement 7 below must read as
    // `Inward`.
    marks.subdivisions = 0;
    marks.placement = 7;

    // The elements are deliberately not in painting order: the range comes before the scale
    // background, and the fan before the round background. The order checked below can therefore
    // come only from the sorting in `fromState`.
    const auto look = lookOf({ fmt::makeElement(fmt::kKindCap, "", "Cap"), fmt::makeElement(fmt::kKindNeedle, "", "Needle1"),
                               fmt::makeElement(fmt::kKindRange, "", ""), fmt::makeElement(fmt::kKindScaleBackground, "", ""),
                               fmt::makeElement(fmt::kKindLabels, "", "", labels), fmt::makeElement(fmt::kKindMarks, "", "", marks),
                               fmt::makeElement(fmt::kKindBackgroundAlt, "", "", fan),
                               fmt::makeElement(fmt::kKindBackground, "", "", round) });
    EXPECT_EQ(look.needles.at(0).instanceName, "Needle1");
    EXPECT_EQ(look.caps.at(0).instanceName, "Cap");
    // Painting order: back to front by kind, the scale background under the range.
    ASSERT_EQ(look.bands.size(), 2u);
    // An entry of `staticOrder` carries an index into the list of its own kind, so the band is
    // looked up in two steps. The two backgrounds are painted first, which leaves places 2 and 3
    // to the bands.
    EXPECT_TRUE(look.bands.at(look.staticOrder.at(2).index).scaleBackground);
    EXPECT_FALSE(look.bands.at(look.staticOrder.at(3).index).scaleBackground);
    ASSERT_EQ(look.backgrounds.size(), 2u);
    const gaugectl::BackgroundLook& back = look.backgrounds.at(0);   // stream order reversed: the round one
    const gaugectl::BackgroundLook& front = look.backgrounds.at(1);
    EXPECT_FALSE(back.fan);
    EXPECT_EQ(back.accent(), QColor::fromRgba(0xFFA0B0C0));
    EXPECT_TRUE(front.fan);
    EXPECT_EQ(front.accent(), QColor::fromRgba(0xFF102030));
    EXPECT_EQ(front.style(), gaugectl::FaceStyle::GlassDome);

    const gaugectl::LabelsLook& l = look.labels.at(0);
    EXPECT_EQ(l.family(), QStringLiteral("Bahnschrift"));
    EXPECT_EQ(l.decimals, 6u);
    EXPECT_DOUBLE_EQ(l.minimumGap(), 0.25);
    // The alpha byte 0x80 has to survive, which is why the expected colour is made with
    // `fromRgba`; `fromRgb` would make it opaque.
    EXPECT_EQ(l.color(), QColor::fromRgba(0x80FF0000));
    EXPECT_EQ(look.marks.at(0).subdivisions, 1u);
    EXPECT_EQ(look.marks.at(0).markPlacement(), gaugectl::MarkPlacement::Inward);
}

} // namespace
