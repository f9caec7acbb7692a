// Needles that move toward their values and hold another's extremes: the JSON members read and
// refused, the motion against its closed form, the holds over a sequence of values, and the clock
// that runs only while something moves, on the widget.

#include "MotionSupport.h"
#include "TestSupport.h"

#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/core/NeedleAnimator.h"
#include "gaugectl/format/GaugeStream.h"

#include <QEasingCurve>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace gaugetest;
using gaugectl::GaugeWidget;
using gaugectl::NeedleAnimator;

namespace {

// The time between ticks in the frame loops. It divides neither 200 nor 500, so those loops never
// land exactly on the end of a motion or hold: 192 is the last tick before 200 and 208 the first
// after it.
constexpr int kFrameMs = 16;

// Gives the members to merge into a needle by twoNeedleLook(). An overshoot of 0 is left out of
// the JSON altogether, so the plain case also tests a motion without that member.
QJsonObject damped(double timeMs, double overshoot = 0)
{
    QJsonObject motion { { "kind", "damped" }, { "timeMs", timeMs } };
    if (overshoot > 0)
        motion.insert("overshoot", overshoot);
    return QJsonObject { { "motion", motion } };
}

// The needle followed is fixed to Needle1, so these members belong on Needle2; put on Needle1 they
// would make it follow itself, which the reader refuses.
QJsonObject follows(const char* hold, double holdMs, double fallPerSecond)
{
    return QJsonObject { { "follows", QJsonObject { { "needle", "Needle1" }, { "hold", hold }, { "holdMs", holdMs },
                                                    { "fallPerSecond", fallPerSecond } } } };
}

// A failed read is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with an empty look, so later failures of the same test may only
// be consequences of this one.
gaugectl::GaugeLook lookOf(const QByteArray& json)
{
    auto look = gaugectl::lookFromJson(json);
    EXPECT_TRUE(look.ok()) << (look.ok() ? "" : look.error().message());
    return look.ok() ? gaugectl::GaugeLook::fromState(look.value().state, look.value().extras) : gaugectl::GaugeLook {};
}

// An animator over a look, driven by setting its time directly: no clock at all.
struct Driven {
    explicit Driven(const QByteArray& json)
        : look(lookOf(json))
    {
        // One starting value for each needle, in the look's order: index 0 is Needle1 and index 1
        // is Needle2 in all the calls below.
        animator.reset(&look, { 0.0, 0.0 });
    }
    // Moves the animation's time to ms, as a tick of the clock would.
    void at(int ms) { animator.setCurrentTime(ms); }

    // Declared before the animator, which is given its address: members are destroyed in reverse
    // order, so the look outlives the animator.
    gaugectl::GaugeLook look;
    NeedleAnimator animator { nullptr };
};

// A critically damped pointer from rest at from toward to, after t seconds with time constant tau.
double criticallyDamped(double from, double to, double t, double tau)
{
    // At t = 0 this is from, with no speed. After one time constant 2/e of the way, about 74 %, is
    // still left: from 0 to 80 the pointer stands near 21.1. Both times must be in the same unit,
    // as only their ratio counts.
    return to - (to - from) * (1 + t / tau) * std::exp(-t / tau);
}

TEST(NeedleMotionJson, MotionAndHoldsAreReadAndNamedAsBeyondTheStream)
{
    // Each needle gets a different member, so one look covers reading both and, further down, an
    // error that has to name both.
    const QByteArray json = twoNeedleLook({ { "Needle1", damped(120, 0.1) }, { "Needle2", follows("low", 500, 20) } });
    const auto look = gaugectl::lookFromJson(json);
    ASSERT_TRUE(look.ok()) << look.error().message();
    const gaugectl::GaugeLook resolved = gaugectl::GaugeLook::fromState(look.value().state, look.value().extras);
    // Has to stop the test on failure, because the lines below index both needles.
    ASSERT_EQ(resolved.needles.size(), 2u);
    EXPECT_EQ(resolved.needles[0].motion.kind, gaugectl::NeedleMotion::Kind::Damped);
    EXPECT_EQ(resolved.needles[0].motion.timeMs, 120);
    EXPECT_EQ(resolved.needles[0].motion.overshoot, 0.1);
    ASSERT_TRUE(resolved.needles[1].follows);
    EXPECT_EQ(resolved.needles[1].follows->needle, "Needle1");
    EXPECT_EQ(resolved.needles[1].follows->hold, gaugectl::NeedleFollow::Hold::Low);
    EXPECT_EQ(resolved.needles[1].follows->holdMs, 500);
    EXPECT_EQ(resolved.needles[1].follows->fallPerSecond, 20);

    // A stream cannot hold them: the conversion names both.
    const auto stream = gaugectl::gaugeStateFromJson(json);
    ASSERT_FALSE(stream.ok());
    EXPECT_EQ(stream.error().rule, gaugectl::LookJsonRule::NotInStream);
    EXPECT_NE(stream.error().detail.find(".needle.motion"), std::string::npos) << stream.error().detail;
    EXPECT_NE(stream.error().detail.find(".needle.follows"), std::string::npos) << stream.error().detail;

    // Eased motion is read from a look of its own, since a needle has one motion; the curve's name
    // in JSON must come out as Qt's enumerator.
    const auto eased = gaugectl::lookFromJson(twoNeedleLook(
        { { "Needle1", QJsonObject { { "motion", QJsonObject { { "kind", "eased" }, { "timeMs", 300 }, { "easing", "inOutQuad" } } } } } }));
    ASSERT_TRUE(eased.ok()) << eased.error().message();
    EXPECT_EQ(gaugectl::GaugeLook::fromState(eased.value().state, eased.value().extras).needles[0].motion.easing,
              QEasingCurve::InOutQuad);
}

// Each row spoils one needle of an otherwise valid look, so the error can only come from that
// row's members. The rules are told apart on purpose: a time of 0 is a number out of range, while
// a time given to an immediate needle is invalid whatever its size.
TEST(NeedleMotionJson, BadMotionsAndHoldsAreRefusedWithThePathAndTheRule)
{
    const auto motion = [](QJsonObject m) { return QJsonObject { { "motion", m } }; };
    struct Case {
        const char* what;
        // The needle that gets the members, by instance name; twoNeedleLook() skips names it does
        // not find, and a misspelt one would leave the look valid and fail the row.
        QString needle;
        QJsonObject members;
        gaugectl::LookJsonRule rule;
        const char* pathEnd;
    };
    const Case cases[] = {
        { "damped without a time", "Needle1", motion({ { "kind", "damped" } }), gaugectl::LookJsonRule::MissingField, "motion.timeMs" },
        { "no such kind", "Needle1", motion({ { "kind", "bouncy" } }), gaugectl::LookJsonRule::InvalidValue, "motion.kind" },
        { "a time of 0", "Needle1", motion({ { "kind", "eased" }, { "timeMs", 0 } }), gaugectl::LookJsonRule::OutOfRange, "motion.timeMs" },
        { "a jump that takes time", "Needle1", motion({ { "kind", "immediate" }, { "timeMs", 10 } }), gaugectl::LookJsonRule::InvalidValue, "motion.timeMs" },
        { "no such curve", "Needle1", motion({ { "kind", "eased" }, { "timeMs", 10 }, { "easing", "sideways" } }), gaugectl::LookJsonRule::InvalidValue, "motion.easing" },
        { "a curve of points", "Needle1", motion({ { "kind", "eased" }, { "timeMs", 10 }, { "easing", "bezierSpline" } }), gaugectl::LookJsonRule::InvalidValue, "motion.easing" },
        { "an overshoot of an eased needle", "Needle1", motion({ { "kind", "eased" }, { "timeMs", 10 }, { "overshoot", 0.1 } }), gaugectl::LookJsonRule::InvalidValue, "motion.overshoot" },
        { "an overshoot beyond the bound", "Needle1", damped(100, 0.8), gaugectl::LookJsonRule::OutOfRange, "motion.overshoot" },
        { "an unknown member", "Needle1", motion({ { "kind", "damped" }, { "timeMs", 10 }, { "spring", 1 } }), gaugectl::LookJsonRule::UnknownField, "motion.spring" },
        { "no such needle", "Needle2", QJsonObject { { "follows", QJsonObject { { "needle", "Needle9" }, { "hold", "peak" } } } }, gaugectl::LookJsonRule::InvalidValue, "follows.needle" },
        { "itself", "Needle2", QJsonObject { { "follows", QJsonObject { { "needle", "Needle2" }, { "hold", "peak" } } } }, gaugectl::LookJsonRule::InvalidValue, "follows.needle" },
        { "no such hold", "Needle2", QJsonObject { { "follows", QJsonObject { { "needle", "Needle1" }, { "hold", "mean" } } } }, gaugectl::LookJsonRule::InvalidValue, "follows.hold" },
        { "a negative fall", "Needle2", follows("peak", 0, -1), gaugectl::LookJsonRule::OutOfRange, "follows.fallPerSecond" },
    };
    for (const Case& c : cases) {
        const auto look = gaugectl::lookFromJson(twoNeedleLook({ { c.needle, c.members } }));
        // Ends the whole test at the first row that is accepted, as there is no error to inspect
        // then; the rows after it are not tried.
        ASSERT_FALSE(look.ok()) << c.what;
        EXPECT_EQ(look.error().rule, c.rule) << c.what << ": " << look.error().message();
        // Only the end of the path is compared, which keeps the rows free of the needle's index
        // among the elements.
        EXPECT_TRUE(look.error().path.ends_with(std::string(".needle.") + c.pathEnd)) << c.what << ": " << look.error().path;
    }

    // A needle that follows a needle that follows another.
    const auto chained = gaugectl::lookFromJson(twoNeedleLook(
        { { "Needle1", QJsonObject { { "follows", QJsonObject { { "needle", "Needle2" }, { "hold", "peak" } } } } },
          { "Needle2", follows("peak", 0, 0) } }));
    ASSERT_FALSE(chained.ok());
    // With two needles the chain is also a circle, and each of them is a follower of a follower.
    // The check therefore leaves open which one the error names.
    EXPECT_TRUE(chained.error().path.ends_with(".needle.follows.needle")) << chained.error().path;
}

TEST(NeedleMotion, DampedNeedleFollowsTheClosedFormAndComesToRest)
{
    constexpr double kTau = 0.1;
    Driven d(twoNeedleLook({ { "Needle1", damped(kTau * 1000) } }));
    d.animator.setTarget(0, 80);
    EXPECT_EQ(d.animator.displayed(0), 0) << "a damped needle sets off from where it stands";
    EXPECT_EQ(d.animator.state(), QAbstractAnimation::Running);
    int ms = 0;
    // The time set is ms + kFrameMs, and ms catches up after the body, so on leaving the loop ms
    // is the time of the tick that stopped the animation. The bound of 5000 ends the loop if the
    // needle never arrives.
    for (; d.animator.state() == QAbstractAnimation::Running && ms < 5000; ms += kFrameMs) {
        d.at(ms + kFrameMs);
        const double expected = criticallyDamped(0, 80, (ms + kFrameMs) / 1000.0, kTau);
        // The tick that stops the animation puts the needle exactly on 80, where the formula still
        // has a small remainder, so that tick is left to the exact check after the loop.
        if (d.animator.state() == QAbstractAnimation::Running) {
            ASSERT_NEAR(d.animator.displayed(0), expected, 0.005 * 80) << "at " << ms + kFrameMs << " ms";
        }
    }
    EXPECT_EQ(d.animator.state(), QAbstractAnimation::Stopped) << "still moving after " << ms << " ms";
    EXPECT_EQ(d.animator.displayed(0), 80);
    // It arrives within a device pixel's worth of the scale: about ten time constants, not forever.
    EXPECT_GT(ms, 600);
    // By the formula 1.4 units of the 80 are left after 600 ms, too many to stop at, and about
    // 0.04 after 1000 ms. The bounds catch both a stop that comes too early and one that drags on.
    EXPECT_LT(ms, 1500);
}

// At 100 ms the formula puts the needle at 26.4, rising at about 368 units a second. Sent back to
// 0, it should reach about 31.1 at 116 ms. Had the new target started it from rest, it would have
// sunk to about 26.1 instead.
TEST(NeedleMotion, RetargetedDampedNeedleKeepsItsSpeed)
{
    Driven d(twoNeedleLook({ { "Needle1", damped(100) } }));
    d.animator.setTarget(0, 100);
    d.at(50);
    d.at(100);
    const double before = d.animator.displayed(0);
    d.animator.setTarget(0, 0);
    // Times count from the start of the animation, which a new target does not restart while it
    // runs: this is 16 ms after the turn.
    d.at(116);
    // Still rising for a moment after the turn: its speed carried over, no jump.
    EXPECT_GT(d.animator.displayed(0), before);
    EXPECT_LT(d.animator.displayed(0) - before, 5);
}

// The share is of the distance travelled: from 0 to 50 with 0.2 the needle must swing up to 60
// before it settles on 50.
TEST(NeedleMotion, OvershootIsTheShareAsked)
{
    for (const double overshoot : { 0.05, 0.2, 0.5 }) {
        Driven d(twoNeedleLook({ { "Needle1", damped(50, overshoot) } }));
        d.animator.setTarget(0, 50);
        double highest = 0;
        // Steps of 1 ms rather than a frame, so that the top of the swing is not missed between
        // two samples.
        for (int ms = 1; d.animator.state() == QAbstractAnimation::Running && ms < 10000; ++ms) {
            d.at(ms);
            highest = std::max(highest, d.animator.displayed(0));
        }
        EXPECT_NEAR(highest, 50 * (1 + overshoot), 0.005 * 50) << overshoot;
        EXPECT_EQ(d.animator.displayed(0), 50);
    }
}

TEST(NeedleMotion, EasedNeedleFollowsItsCurveAndArrivesOnTime)
{
    Driven d(twoNeedleLook(
        { { "Needle1", QJsonObject { { "motion", QJsonObject { { "kind", "eased" }, { "timeMs", 200 }, { "easing", "inOutCubic" } } } } } }));
    d.animator.setTarget(0, 40);
    const QEasingCurve curve(QEasingCurve::InOutCubic);
    for (int ms = kFrameMs; ms < 200; ms += kFrameMs) {
        d.at(ms);
        // At 96 ms progress is 0.48, which the curve turns into 4 * 0.48³ = 0.442, so the needle
        // stands at 17.7. The tolerance allows for rounding only, unlike that of the damped
        // needle.
        ASSERT_NEAR(d.animator.displayed(0), 40 * curve.valueForProgress(ms / 200.0), 1e-9) << ms;
    }
    d.at(208);
    EXPECT_EQ(d.animator.displayed(0), 40);
    EXPECT_EQ(d.animator.state(), QAbstractAnimation::Stopped);
}

// Both rows move 50 units back at 20 a second, so the marker waits 500 ms and then falls for 2500
// ms. The peak shows 80 at 496 ms and 79.76 at 512 ms; the low mirrors it, with 10 and then 10.24.
TEST(NeedleMotion, PeakAndLowHoldThenFallBackToTheNeedle)
{
    struct Case {
        const char* hold;
        double high;   // the extreme reached, then the value it falls back to
        double back;
    };
    for (const Case c : { Case { "peak", 80, 30 }, Case { "low", 10, 60 } }) {
        Driven d(twoNeedleLook({ { "Needle2", follows(c.hold, 500, 20) } }));
        // Starts the needle at 40, between the extremes of both rows: from the 0 set by the
        // constructor, a low would never take 10. The follower's own start of 0 must be ignored.
        d.animator.reset(&d.look, { 40, 0 });
        EXPECT_EQ(d.animator.displayed(1), 40) << "a hold starts where its needle stands";
        d.animator.setTarget(1, 99);
        EXPECT_EQ(d.animator.displayed(1), 40) << "a needle that follows keeps to what it holds";

        d.animator.setTarget(0, c.high);
        EXPECT_EQ(d.animator.displayed(1), c.high) << c.hold << ": the extreme is taken at once";
        EXPECT_EQ(d.animator.state(), QAbstractAnimation::Stopped) << c.hold << ": nothing to fall: no clock";
        d.animator.setTarget(0, c.back);
        // The clock is needed from the moment the needle leaves the extreme, although the marker
        // stands still for the hold: the hold is timed by the same animation, with 0 at this
        // change.
        EXPECT_EQ(d.animator.state(), QAbstractAnimation::Running);
        const double sign = c.high > c.back ? 1 : -1;
        const double fallMs = std::abs(c.high - c.back) / 20 * 1000;   // 20 units a second
        for (int ms = kFrameMs; ms < 500 + fallMs; ms += kFrameMs) {
            d.at(ms);
            const double expected = ms <= 500 ? c.high : c.high - sign * 20 * (ms - 500) / 1000.0;
            ASSERT_NEAR(d.animator.displayed(1), expected, 1e-9) << c.hold << " at " << ms << " ms";
        }
        // The first time after the loop that is surely past the end, 3016 ms here, where a marker
        // that kept falling would have passed its needle.
        d.at(static_cast<int>(500 + fallMs) + kFrameMs);
        EXPECT_EQ(d.animator.displayed(1), c.back) << c.hold << ": it stops at the needle";
        EXPECT_EQ(d.animator.state(), QAbstractAnimation::Stopped) << c.hold;
    }
}

// A fall of 0 means the peak stays for good, even though its hold time is 0 as well.
TEST(NeedleMotion, ResetPeaksDropsWhatIsHeldAndAHoldWithoutFallStays)
{
    Driven d(twoNeedleLook({ { "Needle2", follows("peak", 0, 0) } }));
    d.animator.setTarget(0, 70);
    d.animator.setTarget(0, 20);
    EXPECT_EQ(d.animator.displayed(1), 70);
    EXPECT_EQ(d.animator.state(), QAbstractAnimation::Stopped) << "a peak that never falls needs no clock";
    d.animator.resetPeaks();
    EXPECT_EQ(d.animator.displayed(1), 20);
    // A higher value still lifts the marker, so the reset dropped the held value and not the
    // holding itself.
    d.animator.setTarget(0, 25);
    EXPECT_EQ(d.animator.displayed(1), 25);
}

class MovingWidgetTest : public ::testing::Test {
protected:
    // Runs before the first fixture is built, so the application exists before the clock is
    // installed and before step() processes events.
    static void SetUpTestSuite() { ensureApplication(); }

    // A member of the fixture, so it is installed before a test makes its widget and removed only
    // after that widget is gone.
    SteppedClock clock;
};

TEST_F(MovingWidgetTest, DampedNeedleMovesOnTheSharedClockWhichStopsAtRest)
{
    GaugeWidget widget;
    widget.resize(132, 127);
    ASSERT_TRUE(widget.load(twoNeedleLook({ { "Needle1", damped(100) } })));
    QSignalSpy displayed(&widget, &GaugeWidget::displayedValueChanged);
    widget.setValue(60.0);
    EXPECT_EQ(widget.value(), 60) << "value is the target at once";
    EXPECT_EQ(widget.displayedValue(), 0);
    const NeedleAnimator& animator = gaugectl::GaugeWidgetPrivate::get(widget).model.animator();
    int ms = 0;
    // Here ms only bounds the loop. It runs ahead of the animation's own time, which the expected
    // value is taken from.
    while (animator.state() == QAbstractAnimation::Running && ms < 3000) {
        clock.step(kFrameMs);
        ms += kFrameMs;
        // The animation's time is the clock's since the animation joined it, a tick after it started.
        const double t = animator.currentTime() / 1000.0;
        if (animator.state() == QAbstractAnimation::Running) {
            ASSERT_NEAR(widget.displayedValue(), criticallyDamped(0, 60, t, 0.1), 0.005 * 60) << ms;
        }
    }
    EXPECT_EQ(widget.displayedValue(), 60);
    // Arriving takes about ten time constants, roughly 60 frames, so a signal sent only at the
    // start and the end would fail here.
    EXPECT_GT(displayed.count(), 20);
    EXPECT_EQ(displayed.last().at(0).toDouble(), 60);
    clock.settle();
    EXPECT_FALSE(clock.isRunning()) << "the clock runs on with every needle at rest";
}

TEST_F(MovingWidgetTest, MovingNeedleIsTurnedStraightAndItsRestingAngleKept)
{
    GaugeWidget widget;
    widget.resize(132, 127);
    ASSERT_TRUE(widget.load(twoNeedleLook({ { "Needle1", damped(100) } })));
    const auto paint = [&] { renderImage(QSizeF(widget.size()), 1, [&](QPainter& p) { widget.paintGauge(p, widget.rect()); }); };
    // Painted once before the counter is read, so that turning the needles to their first angles
    // is not counted below.
    paint();
    widget.setValue(61.37);
    // The counter is shared by all image caches, so only differences from this reading mean
    // anything.
    const int64_t turns = gaugectl::GaugeImageCache::turnedNeedleTurns();
    for (int frame = 0; frame < 5; ++frame) {
        clock.step(kFrameMs);
        paint();
    }
    // Makes sure the needle was still on its way in those five frames; at rest, the check of the
    // counter would prove nothing.
    ASSERT_NE(widget.displayedValue(), 61.37);
    EXPECT_EQ(gaugectl::GaugeImageCache::turnedNeedleTurns(), turns) << "the angles passed on the way are not kept";
    const NeedleAnimator& animator = gaugectl::GaugeWidgetPrivate::get(widget).model.animator();
    for (int ms = 0; animator.state() == QAbstractAnimation::Running && ms < 3000; ms += kFrameMs)
        clock.step(kFrameMs);
    ASSERT_EQ(widget.displayedValue(), 61.37);
    paint();
    // The second painting at the same angle must use what the first one kept, which is why the
    // count rises by one and not two.
    paint();
    EXPECT_EQ(gaugectl::GaugeImageCache::turnedNeedleTurns(), turns + 1) << "the angle it rests at is kept, once";
}

TEST_F(MovingWidgetTest, NeedleOfAStreamJumpsWithoutAClock)
{
    GaugeWidget widget;
    widget.resize(132, 127);
    widget.load(twoNeedleState());
    QSignalSpy displayed(&widget, &GaugeWidget::displayedValueChanged);
    widget.setValue(42.0);
    EXPECT_EQ(widget.displayedValue(), 42);
    ASSERT_EQ(displayed.count(), 1);
    // Gives an animation started by mistake the turns of the event loop it needs to set the clock
    // running, so that the checks below can see it.
    clock.settle();
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).model.animator().state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(clock.isRunning());
}

TEST_F(MovingWidgetTest, MotionPropertyStandsInForTheLooksAndBackAgain)
{
    GaugeWidget widget;
    widget.load(twoNeedleState());
    QSignalSpy motion(&widget, &GaugeWidget::motionChanged);
    widget.setMotion(GaugeWidget::EasedMotion);
    widget.setMotionTime(100);
    widget.setMotion(GaugeWidget::EasedMotion);
    // One signal for three calls: setting the time does not change the kind of motion, and setting
    // the same kind again is no change.
    EXPECT_EQ(motion.count(), 1);
    EXPECT_EQ(widget.property("motion").value<GaugeWidget::Motion>(), GaugeWidget::EasedMotion);

    widget.setNeedleValue("Needle2", 50);
    const NeedleAnimator& animator = gaugectl::GaugeWidgetPrivate::get(widget).model.animator();
    // The animation joins the clock late, so the loop waits for its own time to pass half of the
    // 100 ms instead of counting steps. At exactly 50 ms the curve gives 0.875, which is 43.75.
    for (int tick = 0; tick < 100 && animator.currentTime() < 50; ++tick)
        clock.step(10);
    const QEasingCurve ease(QEasingCurve::OutCubic);
    EXPECT_NEAR(*widget.displayedNeedleValue("Needle2"), 50 * ease.valueForProgress(animator.currentTime() / 100.0), 1e-9);
    // Back to the look's: the needle under way lands at once.
    widget.setMotion(GaugeWidget::LookMotion);
    EXPECT_EQ(*widget.displayedNeedleValue("Needle2"), 50);
    clock.settle();
    EXPECT_FALSE(clock.isRunning());
}

TEST_F(MovingWidgetTest, ResetPeaksSlotAndTheMarkerOnScreen)
{
    GaugeWidget widget;
    widget.resize(132, 127);
    // Without a fall the peak stays at 90, so this test never has to step the clock.
    ASSERT_TRUE(widget.load(twoNeedleLook({ { "Needle2", follows("peak", 1000, 0) } })));
    widget.setValue(90.0);
    widget.setValue(10.0);
    EXPECT_EQ(*widget.displayedNeedleValue("Needle2"), 90);
    // The red marker stands at 90, where the renderer draws the second needle at 90.
    const auto state = twoNeedleState();
    const QImage drawn = renderImage(QSizeF(widget.size()), 1, [&](QPainter& p) { widget.paintGauge(p, widget.rect()); });
    EXPECT_TRUE(isRed(drawn.pixel(needleProbe(state, QSizeF(widget.size()), 90, 15).toPoint())));
    // Called by name, as a signal connected by name would; if no such slot were found the marker
    // would stay at 90 and the next line would fail.
    QMetaObject::invokeMethod(&widget, "resetPeaks");
    EXPECT_EQ(*widget.displayedNeedleValue("Needle2"), 10);
}

} // namespace
