#include "Legibility.h"
#include "TestSupport.h"

#include "TestLooks.h"

#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/LookJson.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

using namespace gaugetest;

namespace {

class GaugeLegibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

// The least face, in device pixels, between a label's ink and anything else, at each ratio: where
// a size fits, and where the scale and the rim leave less room than a label needs at the smallest
// legible size.
struct ClearanceCase {
    double dpr;
    int least;
    int leastShortOfRoom;
};

TEST_F(GaugeLegibilityTest, LabelsKeepFaceAroundTheirInkOnEveryGauge)
{
    for (const ClearanceCase c : {ClearanceCase{1.0, 2, 2}, ClearanceCase{1.25, 2, 2}, ClearanceCase{1.5, 2, 2},
                                  ClearanceCase{2.0, 3, 2}}) {
        for (int id = 1000; id < 1000 + gaugetest::kLookCount; ++id) {
            const LabelClearance clearance = smallestLabelClearance(panelState(id), kGaugeSize, c.dpr);
            std::printf("clearance %d dpr %.2f: %d px (label %s, to the %s)%s\n", id, c.dpr, clearance.pixels,
                        qPrintable(clearance.label), qPrintable(clearance.what), clearance.roomy ? "" : " short of room");
            // Short of room, the renderer says so and shares the room out between the scale and
            // the rim.
            const int least = clearance.roomy ? c.least : c.leastShortOfRoom;
            EXPECT_GE(clearance.pixels, least) << "gauge " << id << " at ratio " << c.dpr << ", label "
                                               << clearance.label.toStdString() << " by the " << clearance.what.toStdString();
        }
    }
}

// The height of the labels' figures, in device pixels, at ratios 1, 1.25, 1.5 and 2: each gauge's
// figure as reached, so that the text never quietly shrinks again.
struct DigitHeightCase {
    int id;
    int pixels[4];
};

TEST_F(GaugeLegibilityTest, DigitsKeepTheirHeightOnEveryGauge)
{
    constexpr double kRatios[] = {1.0, 1.25, 1.5, 2.0};
    constexpr DigitHeightCase kCases[] = {
        {1000, {5, 7, 10, 13}}, {1001, {5, 7, 10, 13}}, {1002, {5, 7, 10, 13}}, {1003, {5, 7, 10, 13}},
        {1004, {5, 7, 10, 13}}, {1005, {5, 7, 10, 13}}, {1006, {5, 7, 10, 13}}, {1007, {5, 7, 10, 13}},
        {1008, {5, 7, 10, 13}}, {1009, {8, 10, 12, 15}}, {1010, {5, 7, 10, 13}}, {1011, {5, 7, 10, 13}},
        {1012, {5, 7, 10, 13}}, {1013, {5, 7, 10, 13}}, {1014, {8, 10, 12, 15}}, {1015, {5, 7, 10, 13}},
        {1016, {8, 10, 12, 15}}, {1017, {8, 10, 12, 15}}, {1018, {5, 7, 9, 12}}, {1019, {5, 6, 9, 12}},
        {1020, {5, 7, 9, 12}}, {1021, {5, 8, 9, 12}}, {1022, {5, 8, 9, 12}}, {1023, {5, 7, 9, 12}},
    };
    static_assert(std::size(kCases) == gaugetest::kLookCount);
    for (const DigitHeightCase& c : kCases) {
        for (size_t r = 0; r < std::size(kRatios); ++r) {
            const int height = labelDigitHeight(panelState(c.id), kGaugeSize, kRatios[r]);
            std::printf("digits %d dpr %.2f: %d px\n", c.id, kRatios[r], height);
            EXPECT_GE(height, c.pixels[r]) << "gauge " << c.id << " at ratio " << kRatios[r];
        }
    }
}

TEST_F(GaugeLegibilityTest, NeedleStandsOutFromTheFaceOnEveryGauge)
{
    for (const double dpr : {1.0, 2.0}) {
        for (int id = 1000; id < 1000 + gaugetest::kLookCount; ++id) {
            const double share = leastNeedleContrastShare(panelState(id), kGaugeSize, dpr);
            std::printf("needle %d dpr %.2f: %.0f %%\n", id, dpr, share * 100);
            EXPECT_GE(share, 0.8) << "gauge " << id << " at ratio " << dpr;
        }
    }
}

// The samples whose colours follow the desktop read as the panel's light looks do, under a light
// and under a dark palette, standing on the palette's window colour.
TEST_F(GaugeLegibilityTest, PaletteSamplesReadUnderLightAndDarkPalettes)
{
    const struct {
        const char* name;
        const QPalette& palette;
    } palettes[] = { { "light", gaugectl::PaletteColour::lightPalette() },
                     { "dark", gaugectl::PaletteColour::darkPalette() } };
    for (const char* sample : { "desktop-dial", "desktop-arc" }) {
        const auto look = gaugectl::readLook(QStringLiteral(GAUGE_SAMPLE_DIR "/%1.json").arg(QLatin1String(sample)));
        ASSERT_TRUE(look.ok()) << sample << ": " << look.error().message();
        ASSERT_FALSE(look.value().extras.colours.empty()) << sample << " follows the palette";
        for (const auto& p : palettes) {
            const gaugectl::format::GaugeState state
                = gaugectl::GaugeRenderer(look.value().state, look.value().extras).withPalette(p.palette)->state();
            const QRgb window = p.palette.color(QPalette::Window).rgba();
            for (const ClearanceCase c : {ClearanceCase{1.0, 2, 2}, ClearanceCase{2.0, 3, 2}}) {
                const LabelClearance clearance = smallestLabelClearance(state, kGaugeSize, c.dpr);
                std::printf("clearance %s %s dpr %.2f: %d px (label %s, to the %s)\n", sample, p.name, c.dpr,
                            clearance.pixels, qPrintable(clearance.label), qPrintable(clearance.what));
                EXPECT_GE(clearance.pixels, clearance.roomy ? c.least : c.leastShortOfRoom)
                    << sample << " " << p.name << " at ratio " << c.dpr;
                const double share = leastNeedleContrastShare(state, kGaugeSize, c.dpr, window);
                std::printf("needle %s %s dpr %.2f: %.0f %%\n", sample, p.name, c.dpr, share * 100);
                EXPECT_GE(share, 0.8) << sample << " " << p.name << " at ratio " << c.dpr;
            }
        }
    }
}

TEST_F(GaugeLegibilityTest, ContrastRatioFollowsTheWcagFormula)
{
    EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
    // #767676 is the lightest grey at 4.5:1 on white.
    EXPECT_NEAR(contrastRatio(0xFF767676, 0xFFFFFFFF), 4.54, 0.01);
}

} // namespace
