/*
 * Checks the needle's random walk under a clock the tests set by hand, so that the second in g_now
 * decides each target drawn. The fixture installs that clock before an animator is built, since
 * construction already picks, and puts the system clock back afterwards. Tests of single steps
 * overwrite the value, target and direction after arming and then call Advance, while the range
 * tests arm anew for many seconds and judge the targets as a set.
 */
#include "gauge/NeedleAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

int64_t g_now = 0;
int64_t testClock() { return g_now; }

class NeedleAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1;
        gauge::SetCalendarClock(&testClock);
    }
    void TearDown() override { gauge::SetCalendarClock(nullptr); }

    // The animator as the panel arms it at initialisation.
    static CNeedleAnimator armed()
    {
        CNeedleAnimator a;
        a.m_dStep = static_cast<double>(0.8f);
        a.m_dMin = 0;
        a.m_dMax = 100;
        // A pick copies the old target into the current value, so zeroing it here starts the
        // needle at 0 and not at the target the constructor drew.
        a.m_dTarget = 0;
        a.PickNewTarget();
        return a;
    }
};

TEST_F(NeedleAnimatorTest, GeneratorFollowsTheRunTimeLibrarySequence)
{
    // The run-time library's documented sequence after seeding with 1.
    gauge::CrtSrand(1);
    EXPECT_EQ(gauge::CrtRand(), 41);
    EXPECT_EQ(gauge::CrtRand(), 18467);
    EXPECT_EQ(gauge::CrtRand(), 6334);
    EXPECT_EQ(gauge::CrtRand(), 26500);
}

TEST_F(NeedleAnimatorTest, ConstructionAndInitialisationInOneSecondPickTheSameFirstTarget)
{
    // Seed 1 draws 41: (41 % 100) * (41 % 2 + 1) % 100 = 82.
    CNeedleAnimator a;
    EXPECT_EQ(a.m_dCurrent, 0.0);
    EXPECT_EQ(a.m_dTarget, 82.0);
    EXPECT_EQ(a.m_bRising, 1);
    EXPECT_EQ(a.m_dStep, 0.5);

    CNeedleAnimator b = armed();
    EXPECT_EQ(b.m_dTarget, a.m_dTarget);
    EXPECT_EQ(b.m_dCurrent, 0.0);
    // The single-precision 0.8 widened, not the double nearest 0.8.
    EXPECT_EQ(b.m_dStep, 0.800000011920928955078125);
    EXPECT_NE(b.m_dStep, 0.8);
}

TEST_F(NeedleAnimatorTest, ReachingATargetWithinItsSecondRestsOnIt)
{
    CNeedleAnimator a = armed();
    a.m_dCurrent = 81.5;
    a.m_dTarget = 82;
    a.m_bRising = 1;
    a.Advance();   // passes 82 and picks again in the same second: the same target
    EXPECT_EQ(a.m_dCurrent, 82.0);
    EXPECT_EQ(a.m_dTarget, 82.0);
    EXPECT_EQ(a.m_bRising, 0);
    // Each tick falls to about 81.2, passes 82 and repeats the same pick, which puts the value
    // back on 82.
    for (int tick = 0; tick < 5; ++tick) {
        a.Advance();
        EXPECT_EQ(a.m_dCurrent, 82.0) << "tick " << tick;
    }
    g_now = 2;   // a new second draws a new target
    a.Advance();
    EXPECT_EQ(a.m_dCurrent, 82.0);
    EXPECT_NE(a.m_dTarget, 82.0);
}

TEST_F(NeedleAnimatorTest, FirstTargetOfZeroKeepsTheNeedleAtZero)
{
    // Find a second whose draw gives target 0.
    int64_t zeroSecond = -1;
    // The draw is worked out with the animator's own formula for a span of 100, so the test
    // depends on no particular second.
    for (int64_t s = 0; s < 100000 && zeroSecond < 0; ++s) {
        gauge::CrtSrand(static_cast<uint32_t>(s));
        const int r = gauge::CrtRand();
        if ((r % 100) * (r % 2 + 1) % 100 == 0)
            zeroSecond = s;
    }
    ASSERT_GE(zeroSecond, 0);
    g_now = zeroSecond;
    CNeedleAnimator a = armed();
    EXPECT_EQ(a.m_dTarget, 0.0);
    EXPECT_EQ(a.m_bRising, 0);
    // A target equal to the value counts as falling, so each tick passes 0 at once and picks 0
    // again in the same second.
    for (int tick = 0; tick < 10; ++tick) {
        a.Advance();
        EXPECT_EQ(a.m_dCurrent, 0.0);
    }
}

TEST_F(NeedleAnimatorTest, RisingWalkToNinetyEightSendsExactlyNinetyEight)
{
    CNeedleAnimator a = armed();
    a.m_dCurrent = 0;
    a.m_dTarget = 98;
    a.m_bRising = 1;
    g_now = 7;
    int ticks = 0;
    double last = 0;
    while (a.m_dTarget == 98 || ticks == 0) {
        const double before = a.m_dCurrent;
        a.Advance();
        ++ticks;
        last = a.m_dCurrent;
        // A pick that drew 98 again would leave the target unchanged, so the value landing on 98
        // also ends the walk.
        if (a.m_dTarget != 98 || a.m_dCurrent == 98) {
            EXPECT_GT(before, 97.0);
            break;
        }
        ASSERT_LT(ticks, 200);
    }
    // 122 steps of 0.8 reach about 97.6; the 123rd would reach 98.4, so the pick puts the value
    // back to 98.
    EXPECT_EQ(ticks, 123);
    EXPECT_EQ(last, 98.0);
}

TEST_F(NeedleAnimatorTest, StepEndingExactlyOnTheTargetShowsItTwice)
{
    CNeedleAnimator a = armed();
    a.m_dStep = 0.5;
    a.m_dCurrent = 96.5;
    a.m_dTarget = 97;
    a.m_bRising = 1;
    a.Advance();
    EXPECT_EQ(a.m_dCurrent, 97.0);
    EXPECT_EQ(a.m_dTarget, 97.0);   // not a pass: no pick yet
    EXPECT_EQ(a.m_bRising, 1);
    a.Advance();
    EXPECT_EQ(a.m_dCurrent, 97.0);   // the pass picks and shows the target again
}

TEST_F(NeedleAnimatorTest, FallingNeverShowsAValueBelowTheTarget)
{
    CNeedleAnimator a = armed();
    a.m_dCurrent = 10;
    a.m_dTarget = 9.9;
    a.m_bRising = 0;
    a.Advance();
    EXPECT_EQ(a.m_dCurrent, 9.9);
}

TEST_F(NeedleAnimatorTest, WalkKeepsItsInvariantsOverManySeconds)
{
    CNeedleAnimator a = armed();
    for (int tick = 0; tick < 20000; ++tick) {
        g_now = tick / 10;
        const double target = a.m_dTarget;
        const int rising = a.m_bRising;
        a.Advance();
        if (a.m_dTarget == target) {
            // Between picks the value moves toward the target and never beyond it.
            if (rising)
                EXPECT_LE(a.m_dCurrent, target);
            else
                EXPECT_GE(a.m_dCurrent, target);
        } else {
            EXPECT_EQ(a.m_dCurrent, target);
        }
        EXPECT_GE(a.m_dCurrent, 0.0);
        EXPECT_LE(a.m_dCurrent, 98.0);
    }
}

struct RangeCase {
    double min;
    double max;
    double firstTarget;   // the lowest target the range can give
};

class NeedleAnimatorRangeTest : public NeedleAnimatorTest, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(NeedleAnimatorRangeTest, TargetsAreEvenStepsAboveTheMinimumWithinTheTruncatedSpan)
{
    const RangeCase c = GetParam();
    std::set<double> targets;
    std::map<int, int> byRemainder;
    for (int64_t s = 0; s < 40000; ++s) {
        g_now = s;
        CNeedleAnimator a;
        a.m_dMin = c.min;
        a.m_dMax = c.max;
        a.m_dTarget = 0;
        a.PickNewTarget();
        const double amount = a.m_dTarget - c.min;
        ASSERT_EQ(amount, std::floor(amount));
        ASSERT_EQ(static_cast<int>(amount) % 2, 0) << a.m_dTarget;
        ASSERT_GE(amount, 0);
        ASSERT_LE(amount, 98);
        targets.insert(a.m_dTarget);
        ++byRemainder[static_cast<int>(amount) % 4];
    }
    // An even draw keeps its even remainder and an odd one is doubled, so a span of 100 gives just
    // the 50 even amounts from 0 to 98.
    EXPECT_EQ(targets.size(), 50u);
    EXPECT_EQ(*targets.begin(), c.firstTarget);
    // Targets that leave 2 when divided by 4 come from about three times as many draws.
    const double ratio = static_cast<double>(byRemainder[2]) / byRemainder[0];
    // A doubled odd remainder leaves 2 when divided by 4, as does half of the even ones: about
    // three draws in four, against one in four that leaves 0.
    EXPECT_GT(ratio, 2.7);
    EXPECT_LT(ratio, 3.3);
}

INSTANTIATE_TEST_SUITE_P(Ranges, NeedleAnimatorRangeTest,
                         ::testing::Values(RangeCase { 0, 100, 0 }, RangeCase { 0.5, 100.9, 0.5 },
                                           RangeCase { -0.5, 100, -0.5 }));

TEST_F(NeedleAnimatorTest, EmptySpanDoesNotFault)
{
    CNeedleAnimator a;
    a.m_dMin = 5;
    a.m_dMax = 5.7;
    a.m_dTarget = 3;
    a.PickNewTarget();
    EXPECT_EQ(a.m_dCurrent, 3.0);
    // Both bounds truncate to 5, and a span of 0 skips the remainder, which would divide by zero.
    EXPECT_EQ(a.m_dTarget, 5.0);
    EXPECT_EQ(a.m_bRising, 1);
    // NaN truncates to 0, which makes the span -5; second 1 draws 41, and 41 % -5 = 1, doubled,
    // puts the target at 7.
    a.m_dMax = std::nan("");
    a.PickNewTarget();
    EXPECT_TRUE(std::isfinite(a.m_dTarget));
}

} // namespace
