/*
 * Checks the arithmetic that places a dial in its control and turns scale values into angles and
 * directions. Nothing is painted, so the tests need neither an application nor a fixture. layer()
 * supplies the dial's rectangle and scale, and each test compares a GaugeGeometry built from it,
 * or one of its static functions, with figures worked out by hand. The control is mostly 132 by
 * 127, unequal sides that show which one a result depends on.
 */
#include "gaugectl/core/GaugeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using gaugectl::GaugeGeometry;

namespace {

// The rectangle is in percent of the control and the angles are in degrees. The defaults give a
// scale of 0 to 100 with a mark at every 10.
gaugectl::format::LayerPayload layer(float left, float top, float width, float height, double start, double sweep,
                             double minimum = 0, double maximum = 100, uint32_t majors = 11)
{
    gaugectl::format::LayerPayload l;
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    l.startAngle = start;
    l.sweep = sweep;
    l.minimum = minimum;
    l.maximum = maximum;
    l.majorCount = majors;
    return l;
}

struct AngleCase {
    double start, sweep, minimum, maximum, value, angle;
};

TEST(GaugeGeometry, ValuesLieAtStartPlusSweepTimesTheirShareOfTheScale)
{
    // The angle is start + sweep * (value - minimum) / (maximum - minimum). For 0 on the scale -50
    // to 50 that is 90 + 180 * 50 / 100 = 180. With minimum and maximum equal the division has no
    // meaning, and the start is expected.
    const AngleCase cases[] = {
        {30, 300, 0, 100, 0, 30},       // full dial: the minimum at the start
        {30, 300, 0, 100, 100, 330},    // and the maximum at start + sweep
        {30, 300, 0, 100, 50, 180},     // the middle straight up
        {90, 90, 0, 100, 50, 135},      // quarter dial
        {270, 90, 0, 100, 100, 360},    // ends straight down
        {0, 90, 0, 100, 0, 0},          // a start of 0 is straight down
        {90, 180, -50, 50, 0, 180},     // a scale that does not start at 0
        {30, 300, 0, 100, 110, 360},    // beyond the scale: not clamped here
        {30, 300, 5, 5, 5, 30},         // an empty scale keeps everything at the start
    };
    for (const AngleCase& c : cases) {
        const GaugeGeometry g(layer(3, 3, 94, 94, c.start, c.sweep, c.minimum, c.maximum), QSizeF(132, 127));
        EXPECT_DOUBLE_EQ(g.angleOf(c.value), c.angle) << "start " << c.start << " sweep " << c.sweep << " value " << c.value;
    }
}

TEST(GaugeGeometry, AnglesGrowClockwiseFromStraightDown)
{
    // In Qt's coordinates y grows downwards, so {0, 1} points down and 90 degrees points left.
    struct { double angle; QPointF direction; } cases[] = {
        {0, {0, 1}}, {90, {-1, 0}}, {180, {0, -1}}, {270, {1, 0}}, {360, {0, 1}},
    };
    for (const auto& c : cases) {
        const QPointF d = GaugeGeometry::direction(c.angle);
        // Sine and cosine of these angles in floating point may miss zero by a hair, hence the
        // tolerance.
        EXPECT_NEAR(d.x(), c.direction.x(), 1e-12) << c.angle;
        EXPECT_NEAR(d.y(), c.direction.y(), 1e-12) << c.angle;
    }
    // Both figures fit 270 - angle, which also reverses the direction of turning.
    EXPECT_DOUBLE_EQ(GaugeGeometry::qtAngle(0), 270.0);   // Qt counts counter-clockwise from 3 o'clock
    EXPECT_DOUBLE_EQ(GaugeGeometry::qtAngle(90), 180.0);
}

TEST(GaugeGeometry, DialRectangleIsInPercentOfTheControlAndMayReachOutside)
{
    // In the second row the centre lies at -28 + 120 / 2 = 32 percent of each side, or 42.24 and
    // 40.64. A unit is a hundredth of the dial's size on the shorter side, in the first row
    // 1.1938.
    struct {
        float left, top, width, height;
        QPointF centre;
        double unit;
    } cases[] = {
        {3, 3, 94, 94, {66.0, 63.5}, 127 * 0.94 / 100},             // the shorter side sets the circle
        {-28, -28, 120, 120, {132 * 0.32, 127 * 0.32}, 127 * 1.2 / 100},  // centre at 32 percent
        {10, -28, 120, 120, {132 * 0.70, 127 * 0.32}, 127 * 1.2 / 100},
        {2, 2, 96, 96, {66.0, 63.5}, 127 * 0.96 / 100},
    };
    for (const auto& c : cases) {
        const GaugeGeometry g(layer(c.left, c.top, c.width, c.height, 0, 90), QSizeF(132, 127));
        EXPECT_NEAR(g.centre().x(), c.centre.x(), 1e-4);
        EXPECT_NEAR(g.centre().y(), c.centre.y(), 1e-4);
        EXPECT_NEAR(g.unit(), c.unit, 1e-5);
        // The bounds stay those of the control even where the dial reaches beyond it.
        EXPECT_EQ(g.bounds(), QRectF(0, 0, 132, 127));
    }
}

TEST(GaugeGeometry, MajorMarksDivideTheScaleEvenlyWithBothEnds)
{
    // Eleven marks leave ten gaps of 10 and six leave five gaps of 20, so the last index lands on
    // the maximum.
    const GaugeGeometry eleven(layer(3, 3, 94, 94, 30, 300, 0, 100, 11), QSizeF(132, 127));
    const GaugeGeometry six(layer(3, 3, 94, 94, 30, 300, 0, 100, 6), QSizeF(132, 127));
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(eleven.majorValue(i), 10.0 * i);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(six.majorValue(i), 20.0 * i);
}

TEST(GaugeGeometry, ClampToScaleKeepsValuesOnTheDial)
{
    const GaugeGeometry g(layer(3, 3, 94, 94, 30, 300), QSizeF(132, 127));
    EXPECT_DOUBLE_EQ(g.clampToScale(-5), 0);
    EXPECT_DOUBLE_EQ(g.clampToScale(42.5), 42.5);
    EXPECT_DOUBLE_EQ(g.clampToScale(1e9), 100);
    // NaN compares false with everything, so comparisons alone could let it through; it has to end
    // at 0, the low end of this scale.
    EXPECT_DOUBLE_EQ(g.clampToScale(std::nan("")), 0);
}

} // namespace
