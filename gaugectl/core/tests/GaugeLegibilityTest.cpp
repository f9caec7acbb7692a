#include "Legibility.h"
#include "TestSupport.h"

#include "TestLooks.h"

#include <gtest/gtest.h>

#include <cstdio>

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

TEST_F(GaugeLegibilityTest, ContrastRatioFollowsTheWcagFormula)
{
    EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
    // #767676 is the lightest grey at 4.5:1 on white.
    EXPECT_NEAR(contrastRatio(0xFF767676, 0xFFFFFFFF), 4.54, 0.01);
}

} // namespace
