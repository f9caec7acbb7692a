/*
 * Paints gauges into images and checks the pixels, and checks the geometry, label boxes and mark
 * values the renderer reports about itself. Most tests take a panel state by its control id, often
 * strip it to one kind of element or alter some stored fields, build a `GaugeRenderer` from it and
 * paint at several device pixel ratios. Probes are worked out in logical coordinates with the
 * renderer's own `GaugeGeometry` and turned into device pixels only when the image is read. The
 * recorded reference images guard the look as a whole, while the other tests each pin down one
 * rule, so that a failure there tells which rule was broken.
 */
#include "TestSupport.h"

#include "gaugectl/core/GaugeRenderer.h"
#include "TestLooks.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

using namespace gaugetest;
using gaugectl::GaugeGeometry;
using gaugectl::GaugeRenderer;

namespace {

// The reference images are recorded with the needle at this value, so a change here means
// recording them again.
constexpr double kProbeValue = 37.0;
// Ascending order matters: the comparison of the dials skips its two equal pairs by testing for
// the lower id first.
const int kFullDials[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012, 1013, 1015};

class GaugeRendererTest : public ::testing::Test {
protected:
    // Qt needs its application object before fonts and text can be used. The parameterised suite
    // inherits this and so sets itself up the same way.
    static void SetUpTestSuite() { ensureApplication(); }
};

// The alpha of the device pixel under a logical point.
int alphaAt(const QImage& image, const QPointF& logical)
{
    // Rounds down instead of casting alone, since a cast cuts toward zero: a point at -0.3 would
    // land on pixel 0 and seem to be inside the image. At ratio 2 a coordinate of 10.3 becomes
    // 20.6 and reads pixel 20.
    const double dpr = image.devicePixelRatio();
    const QPoint p(static_cast<int>(std::floor(logical.x() * dpr)), static_cast<int>(std::floor(logical.y() * dpr)));
    // Outside the image the answer is -1, which fails both kinds of check made with it, "at least
    // this opaque" and "exactly 0". A misplaced probe can therefore not pass unnoticed.
    if (!image.rect().contains(p))
        return -1;
    return qAlpha(image.pixel(p));
}

// The gauge must have marks on its subdivisions, since the search result is used directly. The
// reference points into the renderer's look, so the renderer has to outlive it.
const gaugectl::MarksLook& subdivisionMarks(const GaugeRenderer& renderer)
{
    const auto& marks = renderer.look().marks;
    return *std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.onSubdivisions; });
}

const gaugectl::MarksLook& majorMarks(const GaugeRenderer& renderer)
{
    const auto& marks = renderer.look().marks;
    return *std::find_if(marks.begin(), marks.end(), [](const auto& m) { return !m.onSubdivisions; });
}

// ---- Reference images ------------------------------------------------------------------------

struct ReferenceCase {
    // Serves twice: as the file name of the recorded image and, with its dashes replaced, as the
    // name of the test. Renaming a case therefore means renaming its image.
    const char* name;
    int controlId;
    double dpr;
};

// GoogleTest finds this by its name and signature and uses it in messages; without it, a failing
// case would be shown as the raw bytes of the struct.
void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class GaugeReferenceTest : public GaugeRendererTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(GaugeReferenceTest, LooksAsRecorded)
{
    const ReferenceCase& c = GetParam();
    const QImage image = renderGauge(panelState(c.controlId), kGaugeSize, c.dpr, kProbeValue);
    const QString path = QDir(QStringLiteral(GAUGE_REFERENCE_DIR)).filePath(QString::fromLatin1(c.name) + ".png");
    // With the variable set, the image just painted becomes the reference and nothing is compared.
    // The test then reports itself as skipped, so that a recording run is not mistaken for a
    // passed one.
    if (std::getenv("GAUGE_UPDATE_REFERENCES")) {
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        GTEST_SKIP() << "rewrote " << path.toStdString();
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString() << " (GAUGE_UPDATE_REFERENCES=1 makes it)";
    // Checked before the pixels, since a pixel by pixel comparison means something only between
    // images of equal size.
    ASSERT_EQ(reference.size(), image.size());
    // Small differences in glyph rasterisation are tolerated; a change of the look is not.
    EXPECT_LT(differingFraction(image, reference, 40), 0.004) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Looks, GaugeReferenceTest,
    ::testing::Values(ReferenceCase{"full-1000-flat", 1000, 1}, ReferenceCase{"full-1001-chrome", 1001, 1},
                      ReferenceCase{"full-1002-plate", 1002, 1}, ReferenceCase{"full-1005-glass", 1005, 1},
                      ReferenceCase{"full-1011-darkhub", 1011, 1}, ReferenceCase{"full-1013-knurled", 1013, 1},
                      ReferenceCase{"quarter-1009", 1009, 1}, ReferenceCase{"quarter-1017", 1017, 1},
                      ReferenceCase{"arc-1018", 1018, 1}, ReferenceCase{"arc-1021", 1021, 1},
                      ReferenceCase{"full-1004-satin-dpr2", 1004, 2}, ReferenceCase{"quarter-1014-dpr2", 1014, 2}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so
        // "full-1000-flat" becomes "full_1000_flat".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// ---- Styles ----------------------------------------------------------------------------------

TEST_F(GaugeRendererTest, StaticLayersInTwoStepsAreTheLayersInOne)
{
    // Beneath the text, then from the text up, onto the same image: the very same pixels. The
    // first step holds no text: without the second, the labels are missing.
    using Part = GaugeRenderer::StaticPart;
    for (int id = 1000; id <= 1023; ++id) {
        const GaugeRenderer renderer(panelState(id));
        for (const double dpr : {1.0, 1.5}) {
            const QImage whole = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize); });
            QImage stepped = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize, Part::BeneathText); });
            // Keeps the result of the first step. The copy shares its pixels with `stepped` only
            // until the painter below starts to write, at which point Qt gives `stepped` its own.
            const QImage beneath = stepped;
            {
                // The block ends this painter before `stepped` is compared, so that all of its
                // drawing has reached the image.
                QPainter painter(&stepped);
                renderer.paintStatic(painter, kGaugeSize, Part::FromText);
            }
            EXPECT_EQ(stepped, whole) << id << " at " << dpr;
            // A gauge with text must visibly lack something after the first step, which shows that
            // the text really waits for the second. A gauge without text must already be complete,
            // to the pixel.
            if (renderer.hasStaticText())
                EXPECT_GT(differingFraction(beneath, whole, 24), 0.002) << id << " at " << dpr;
            else
                EXPECT_EQ(beneath, whole) << id << " at " << dpr;
        }
    }
}

TEST_F(GaugeRendererTest, FullDialsDifferExceptWhereTheyShareAStyle)
{
    std::vector<QImage> faces;
    for (const int id : kFullDials) {
        const GaugeRenderer renderer(panelState(id));
        faces.push_back(renderImage(kGaugeSize, 1, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize); }));
    }
    // Turns a control id into its place in `faces`, which is filled in the order of `kFullDials`:
    // 1004 gives 4 and 1015 gives 13, as 1009 and 1014 are not in the list.
    const auto indexOf = [](int id) { return std::find(std::begin(kFullDials), std::end(kFullDials), id) - std::begin(kFullDials); };
    EXPECT_EQ(faces[indexOf(1004)], faces[indexOf(1015)]);
    EXPECT_EQ(faces[indexOf(1007)], faces[indexOf(1008)]);
    for (size_t i = 0; i < faces.size(); ++i) {
        // Starting at i + 1 compares each pair once: 14 dials make 91 pairs, of which the two that
        // share a style are left out.
        for (size_t j = i + 1; j < faces.size(); ++j) {
            const int a = kFullDials[i], b = kFullDials[j];
            if ((a == 1004 && b == 1015) || (a == 1007 && b == 1008))
                continue;
            // Clearly different: a good part of the gauge differs by more than a shade.
            EXPECT_GT(differingFraction(faces[i], faces[j], 24), 0.03) << a << " and " << b << " look alike";
        }
    }
}

// ---- Geometry probes -------------------------------------------------------------------------

struct NeedleCase {
    int controlId;
    double value;
    double shownValue;   // the value clamped to the scale
};

TEST_F(GaugeRendererTest, NeedlePointsAtTheAngleOfItsValue)
{
    const NeedleCase cases[] = {
        {1000, 0, 0}, {1000, 37, 37}, {1000, 50, 50}, {1000, 100, 100}, {1000, -20, 0}, {1000, 140, 100},
        {1009, 0, 0}, {1009, 63, 63}, {1014, 100, 100}, {1017, 25, 25}, {1018, 50, 50}, {1023, 88, 88},
    };
    for (const double dpr : {1.0, 2.0}) {
        for (const NeedleCase& c : cases) {
            // Only the needle elements are kept, so any alpha found in the image belongs to the
            // needle.
            const GaugeRenderer renderer(stripped(panelState(c.controlId), [](const auto& e) { return e.kind == gaugectl::format::kKindNeedle; }));
            const GaugeGeometry g = renderer.geometry(kGaugeSize);
            const auto& needle = renderer.look().needles.at(0);
            const QImage image = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintNeedle(p, kGaugeSize, c.value); });
            // The probes follow the clamped value while the needle is painted with the raw one. A
            // needle painted for -20 must therefore lie where 0 is, and one for 140 where 100 is.
            const double angle = g.angleOf(c.shownValue);
            for (const double share : {0.25, 0.5, 0.75, 0.9}) {
                const QPointF on = g.pointAt(angle, needle.tipLength * share);
                // On gauges that show only part of a dial, a probe may fall outside the control,
                // where nothing is painted; such points are passed over.
                if (g.bounds().contains(on)) {
                    EXPECT_GE(alphaAt(image, on), 160) << c.controlId << " value " << c.value << " dpr " << dpr << " at " << share;
                }
            }
            // Twelve degrees to either side, at 0.7 of the tip's length, the image must be fully
            // transparent. This catches a needle at the wrong angle and also one that is far too
            // wide.
            for (const double off : {-12.0, 12.0}) {
                const QPointF beside = g.pointAt(angle + off, needle.tipLength * 0.7);
                if (g.bounds().contains(beside)) {
                    EXPECT_EQ(alphaAt(image, beside), 0) << c.controlId << " value " << c.value << " dpr " << dpr << " off " << off;
                }
            }
        }
    }
}

TEST_F(GaugeRendererTest, RangeBandStartsAndEndsOnItsValues)
{
    for (const int id : {1000, 1009, 1017, 1023}) {
        // The range alone, filled flat and opaque so that its ends can be seen.
        auto state = stripped(panelState(id), [](const auto& e) { return e.kind == gaugectl::format::kKindRange; });
        // The fill becomes opaque red, so that an end that fades out cannot pass for a missing
        // one, and the outline becomes fully transparent, so that it cannot push the visible ends
        // outward.
        for (auto& e : state.elements) {
            if (auto* band = std::get_if<gaugectl::format::BandPayload>(&e.payload)) {
                band->fill.type = 0;
                band->fill.color1 = 0xFFFF0000;
                band->outline.color = 0;
            }
        }
        const GaugeRenderer renderer(state);
        const auto& band = renderer.look().bands.at(0);
        for (const double dpr : {1.0, 2.0}) {
            const QImage image = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize); });
            const GaugeGeometry g = renderer.geometry(kGaugeSize);
            const double radius = band.radius;   // centred on its reference radius
            // An arc length over its radius is an angle in radians, here turned into degrees. On a
            // radius of 45 pixels, 1.5 pixels are 0.033 radians, or about 1.9 degrees. That is far
            // enough from the end to miss its softened edge.
            const double step = 1.5 / (radius * g.unit()) * 180.0 / std::numbers::pi;   // 1.5 pixels along the arc
            // The band stores its span and not its last value, so the end is the sum of the two.
            // The checks below take the angle to grow with the value: `first + step` then lies
            // inside the band and `first - step` before it.
            const double first = g.angleOf(band.firstValue), last = g.angleOf(band.firstValue + band.valueSpan);
            EXPECT_GE(alphaAt(image, g.pointAt(first + step, radius)), 200) << id << " just after the first value";
            EXPECT_EQ(alphaAt(image, g.pointAt(first - step, radius)), 0) << id << " just before the first value";
            EXPECT_GE(alphaAt(image, g.pointAt(last - step, radius)), 200) << id << " just before the last value";
            EXPECT_EQ(alphaAt(image, g.pointAt(last + step, radius)), 0) << id << " just after the last value";
        }
    }
}

TEST_F(GaugeRendererTest, NothingIsDrawnOutsideTheControl)
{
    // 1017's dial reaches past the control's top and left; a made-up dial has its centre outside.
    auto outside = panelState(1017);
    for (auto& e : outside.elements) {
        if (auto* layer = std::get_if<gaugectl::format::LayerPayload>(&e.payload))
            layer->left = -90;
    }
    for (const auto& state : {panelState(1017), panelState(1009), outside}) {
        const GaugeRenderer renderer(state);
        // The canvas is larger than the size passed to `paint` by this much on each side. Anything
        // that spills over the control lands in the margin and is seen, where an image of the
        // control's own size would simply cut it off.
        constexpr int margin = 60;
        const QSizeF canvas(kGaugeSize.width() + 2 * margin, kGaugeSize.height() + 2 * margin);
        const QImage image = renderImage(canvas, 1, [&](QPainter& p) {
            p.translate(margin, margin);
            renderer.paint(p, kGaugeSize, 100);
        });
        const QRect control(margin, margin, 132, 127);
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(image.pixel(x, y));
                // Inside the control painted pixels are only counted, while outside a single one
                // with any alpha ends the test.
                if (control.contains(x, y))
                    inside += a > 0;
                else
                    ASSERT_EQ(a, 0) << "drawn outside the control at " << x << "," << y;
            }
        }
        // Without this the test would also pass for a renderer that paints nothing at all.
        EXPECT_GT(inside, 1000);
    }
}

TEST_F(GaugeRendererTest, LabelsStandAtTheMajorMarksClearOfMarksAndOfEachOther)
{
    // The panel's size, twice that, a wide and low one and a small one, so that the labels are
    // also placed where room is short or the shape is unlike the panel's.
    const QSizeF sizes[] = {kGaugeSize, QSizeF(264, 254), QSizeF(200, 110), QSizeF(100, 96)};
    for (int id = 1000; id < 1024; ++id) {
        const GaugeRenderer renderer(panelState(id));
        const bool full = gaugetest::isRoundDial(id - 1000);
        for (const QSizeF& size : sizes) {
            for (const double dpr : {1.0, 2.0}) {
                const auto labels = renderer.labelPlacements(size, dpr);
                const GaugeGeometry g = renderer.geometry(size);
                // Full dials are labelled in steps of 10 and the others in steps of 20, both from
                // 0 to 100, which makes 11 and 6 labels. Label 3 thus reads "30" or "60".
                ASSERT_EQ(labels.size(), full ? 11u : 6u) << id;
                for (size_t i = 0; i < labels.size(); ++i) {
                    EXPECT_EQ(labels[i].text.toStdString(), std::to_string((full ? 10 : 20) * i));
                    // Every point of the box within the scale's angles lies beyond every mark (a
                    // label at an end of the scale may reach past it toward the centre).
                    const QRectF& b = labels[i].box;
                    // The sweep may be negative, so the two ends are sorted before angles are
                    // compared with them.
                    const double lo = std::min(g.startAngle(), g.startAngle() + g.sweep());
                    const double hi = std::max(g.startAngle(), g.startAngle() + g.sweep());
                    // The box is sampled on a grid no coarser than a quarter of a logical pixel: a
                    // width of 12.3 gives 50 steps. Testing the corners alone would miss a mark
                    // circle that bulges into one of the sides.
                    const int across = static_cast<int>(std::ceil(b.width() * 4)), down = static_cast<int>(std::ceil(b.height() * 4));
                    for (int i = 0; i <= across; ++i) {
                        for (int j = 0; j <= down; ++j) {
                            const QPointF p = QPointF(b.left() + b.width() * i / across, b.top() + b.height() * j / down) - g.centre();
                            // Our angle: from straight down, clockwise on the screen.
                            double angle = std::atan2(-p.x(), p.y()) * 180.0 / std::numbers::pi;
                            // `atan2` answers between -180 and 180, while the scale's angles can
                            // run past 180. With a scale starting at 30, a point straight to the
                            // right comes out as -90 and is moved to 270.
                            if (angle < lo)
                                angle += 360.0;
                            // In the gap between the scale's ends there are no marks to keep clear
                            // of.
                            if (angle > hi)
                                continue;
                            // `marksOuterRadius` is in dial units and has to be scaled to logical
                            // pixels first. The small allowance lets a box touch the circle
                            // exactly without failing on rounding.
                            ASSERT_GE(std::hypot(p.x(), p.y()), renderer.marksOuterRadius() * g.unit() - 1e-6)
                                << id << " label " << i << " at " << size.width() << "x" << size.height() << " dpr " << dpr;
                        }
                    }
                    for (size_t j = i + 1; j < labels.size(); ++j)
                        EXPECT_FALSE(b.intersects(labels[j].box)) << id << " labels " << i << " and " << j << " at "
                                                                  << size.width() << "x" << size.height() << " dpr " << dpr;
                }
            }
        }
    }
}

TEST_F(GaugeRendererTest, ThinMarksStaySharpWhereTheyStandStraight)
{
    // Turning the scale by its start angle brings a chosen mark onto an axis, the only place where
    // its long edges can fall exactly between pixels.
    struct {
        double start;      // of the scale
        double value;      // of a mark that stands straight
        bool major;
    } cases[] = {
        {84, 2, false},    // a subdivision hairline pointing straight left
        {30, 50, true},    // the major mark straight up
        {0, 60, true},     // the major mark pointing straight right
    };
    for (const auto& c : cases) {
        auto state = stripped(panelState(1000), [](const auto& e) { return e.kind == gaugectl::format::kKindMarks; });
        for (auto& e : state.elements) {
            if (auto* layer = std::get_if<gaugectl::format::LayerPayload>(&e.payload))
                layer->startAngle = c.start;
            if (auto* marks = std::get_if<gaugectl::format::MarksPayload>(&e.payload))
                marks->outline.color &= 0x00FFFFFF;   // no outline: look at the marks' own edges
        }
        const GaugeRenderer renderer(state);
        const auto& marks = c.major ? majorMarks(renderer) : subdivisionMarks(renderer);
        for (const double dpr : {1.0, 2.0}) {
            const QImage image = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize); });
            const GaugeGeometry g = renderer.geometry(kGaugeSize);
            const double angle = g.angleOf(c.value);
            // Halfway along the mark, so that its two ends have no part in the result.
            const QPointF mid = g.pointAt(angle, marks.radius - marks.length / 2);
            const QPoint at(static_cast<int>(std::floor(mid.x() * dpr)), static_cast<int>(std::floor(mid.y() * dpr)));
            // Across the mark: whole device pixels covered, none partly.
            const QPoint across = std::abs(GaugeGeometry::direction(angle).x()) > 0.5 ? QPoint(0, 1) : QPoint(1, 0);
            int covered = 0;
            // Looks two logical pixels to either side, which is 5 device pixels at ratio 1 and 9
            // at ratio 2. That takes in the mark and the empty pixels next to it.
            for (int k = -2 * static_cast<int>(dpr); k <= 2 * static_cast<int>(dpr); ++k) {
                const int a = qAlpha(image.pixel(at + across * k));
                EXPECT_TRUE(a == 0 || a == 255) << "blurred edge, alpha " << a << " start " << c.start << " dpr " << dpr;
                covered += a == 255;
            }
            // The width is rounded to whole device pixels but never to none: 0.3 of a pixel is
            // still drawn as 1, and 1.6 logical pixels at ratio 2 make 3.2 and are drawn as 3.
            const int expected = std::max(1, static_cast<int>(std::lround(marks.width * g.unit() * dpr)));
            EXPECT_EQ(covered, expected) << "start " << c.start << " dpr " << dpr;
        }
    }
}

TEST_F(GaugeRendererTest, SubdivisionsThinOutWhereMarksWouldCrowd)
{
    const GaugeRenderer renderer(panelState(1000));
    // The major marks stand at both ends of each of the ten intervals, so an interval holds one
    // subdivision mark fewer than it has subdivisions. Five subdivisions make 4 marks and 40 in
    // all, ten make 9 and 90.
    const auto& minor = subdivisionMarks(renderer);
    // At the panel's size ten subdivisions would stand about 2 pixels apart: five are drawn.
    EXPECT_EQ(renderer.markValues(minor, kGaugeSize).size(), 10u * 4u);
    // Four times as large, all ten fit.
    EXPECT_EQ(renderer.markValues(minor, kGaugeSize * 4).size(), 10u * 9u);
}

TEST_F(GaugeRendererTest, EveryMarkIsAtLeastThreeDevicePixelsLong)
{
    // The subdivision marks are 1.6 U long: under 2 pixels on the panel at ratio 1.
    for (const int id : {1000, 1009, 1021}) {
        const auto onlyMarks = [](const gaugectl::format::Element& e) { return e.kind == gaugectl::format::kKindMarks; };
        const GaugeRenderer renderer(stripped(panelState(id), onlyMarks));
        const GaugeGeometry g = renderer.geometry(kGaugeSize);
        for (const double dpr : {1.0, 2.0}) {
            const QImage image = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize); });
            for (const auto& marks : renderer.look().marks) {
                for (const double value : renderer.markValues(marks, kGaugeSize)) {
                    // How far along its middle line the mark shows, in device pixels: from the
                    // first point over a pixel it covers by a quarter to the last.
                    double first = 1e9, last = -1e9;
                    // Radii are in dial units, hence the division by `g.unit()`. The 201 samples
                    // cover 10 logical pixels, from 6 inside the mark's inner end to 4 beyond it.
                    // That leaves room for a mark lengthened inward and still shows more than
                    // three pixels of a long one.
                    const double from = marks.radius - marks.length - 6 / g.unit(), step = 0.05 / g.unit();
                    for (int k = 0; k <= 200; ++k) {
                        const double r = from + k * step;
                        const QPointF p = g.pointAt(g.angleOf(value), r) * dpr;
                        const QPoint at(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
                        // 64 is a quarter of full alpha. If no sample gets there, `last - first`
                        // stays hugely negative and the check below fails.
                        if (image.rect().contains(at) && qAlpha(image.pixel(at)) >= 64) {
                            first = std::min(first, r);
                            last = std::max(last, r);
                        }
                    }
                    // The samples stand a twentieth of a pixel apart: either end may lie that far out.
                    EXPECT_GE((last - first + 2 * step) * g.unit() * dpr, 3.0) << id << " value " << value << " dpr " << dpr;
                }
            }
        }
    }
}

TEST_F(GaugeRendererTest, RangeBandShowsOverItsWholeSpan)
{
    // The range fades in from a transparent first colour: it still shows at its first value.
    const auto onlyRange = [](const gaugectl::format::Element& e) { return e.kind == gaugectl::format::kKindRange; };
    const GaugeRenderer renderer(stripped(panelState(1000), onlyRange));
    ASSERT_EQ(renderer.look().bands.size(), 1u);
    const auto& band = renderer.look().bands.front();
    // Guards the premise: if the gauge's first colour were no longer transparent, the test would
    // pass without showing anything about the fade.
    ASSERT_EQ(band.fillLook().first.alpha(), 0);
    const GaugeGeometry g = renderer.geometry(kGaugeSize * 2);
    const QImage image = renderImage(kGaugeSize * 2, 1, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize * 2); });
    // Walks the inside of the span in half values and leaves out both ends: a span of 30 gives k
    // from 1 to 59, or 0.5 to 29.5 past the first value.
    for (int k = 1; k < static_cast<int>(band.valueSpan * 2); ++k) {
        const double value = band.firstValue + k * 0.5;
        const QPointF p = g.pointAt(g.angleOf(value), band.radius);
        EXPECT_GE(qAlpha(image.pixel(p.toPoint())), 100) << "value " << value;
    }
}

TEST_F(GaugeRendererTest, QuartersRunOnToTheEdgesTheyShareWithTheOtherQuarters)
{
    // Each quarter shows the part of the dial away from its pivot; toward the pivot's side its
    // face reaches the control's edges, where the neighbouring quarters go on with the dial.
    for (const int id : {1009, 1014, 1016, 1017}) {
        const GaugeRenderer renderer(panelState(id));
        const GaugeGeometry g = renderer.geometry(kGaugeSize);
        // Points from the pivot into the middle of the visible part, so its signs tell on which
        // side the pivot lies. If it points left, the pivot's side is the right edge and the
        // probes sit half a pixel inside it.
        const QPointF mid = GaugeGeometry::direction(g.startAngle() + g.sweep() / 2);
        const double innerX = mid.x() < 0 ? kGaugeSize.width() - 0.5 : 0.5;
        const double innerY = mid.y() < 0 ? kGaugeSize.height() - 0.5 : 0.5;
        const double r = 30 * g.unit();   // well inside the dial's radius
        for (const double dpr : {1.0, 2.0}) {
            const QImage image = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintStatic(p, kGaugeSize); });
            // Three probes: the corner on the pivot's side, and one point on each of the two edges
            // that meet there, 30 units out from the pivot. All must be fully opaque, since any
            // transparency would show as a seam between neighbouring quarters.
            for (const QPointF& p : {QPointF(innerX, innerY), QPointF(innerX, g.centre().y() + (mid.y() < 0 ? -r : r)),
                                     QPointF(g.centre().x() + (mid.x() < 0 ? -r : r), innerY)})
                EXPECT_EQ(alphaAt(image, p), 255) << id << " at " << p.x() << "," << p.y() << " dpr " << dpr;
        }
    }
}

TEST_F(GaugeRendererTest, NeedleBoundsHoldTheWholeNeedle)
{
    for (const int id : {1000, 1009, 1021}) {
        const GaugeRenderer renderer(panelState(id));
        for (const double value : {0.0, 13.0, 50.0, 87.0, 100.0}) {
            for (const double dpr : {1.0, 2.0}) {
                const QImage image = renderImage(kGaugeSize, dpr, [&](QPainter& p) { renderer.paintNeedle(p, kGaugeSize, value); });
                // The middle argument is the needle's index. The bounds are in logical
                // coordinates, so the centre of each painted device pixel is divided by the ratio
                // before it is looked up.
                const QRectF bounds = renderer.needleBounds(kGaugeSize, 0, value);
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (qAlpha(image.pixel(x, y)) > 0) {
                            ASSERT_TRUE(bounds.contains(QPointF(x + 0.5, y + 0.5) / dpr)) << id << " value " << value << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// ---- Stored codes the renderer does not know ---------------------------------------------------

// Sets every field of one code in a state: outline styles, fill types, mark placements, needle shapes.
void setOutlineStyles(gaugectl::format::GaugeState& state, uint32_t code)
{
    // The `requires` test is settled for each payload type at compile time: payloads without an
    // outline style are left alone, and a new type that has one is included without a change here.
    for (auto& e : state.elements)
        std::visit([&](auto& p) { if constexpr (requires { p.outline.style; }) p.outline.style = code; }, e.payload);
}

void setFillTypes(gaugectl::format::GaugeState& state, uint32_t code)
{
    for (auto& e : state.elements) {
        // A background keeps its fill type in `face` and not in `fill`, so the generic step misses
        // it and it is set separately below.
        std::visit([&](auto& p) { if constexpr (requires { p.fill.type; }) p.fill.type = code; }, e.payload);
        if (auto* background = std::get_if<gaugectl::format::BackgroundPayload>(&e.payload))
            background->face.type = code;   // the face's own fill type
    }
}

void setMarkPlacements(gaugectl::format::GaugeState& state, uint32_t code)
{
    for (auto& e : state.elements) {
        if (auto* marks = std::get_if<gaugectl::format::MarksPayload>(&e.payload))
            marks->placement = code;
    }
}

void setNeedleShapes(gaugectl::format::GaugeState& state, uint32_t code)
{
    for (auto& e : state.elements) {
        // The payload type is not enough to go by: the kind is checked as well, so a
        // `PointerPayload` on any other kind of element keeps its shape.
        if (auto* needle = std::get_if<gaugectl::format::PointerPayload>(&e.payload); needle && e.kind == gaugectl::format::kKindNeedle)
            needle->shape = code;
    }
}

TEST_F(GaugeRendererTest, UnknownCodesDrawAsTheirFallback)
{
    struct Case {
        const char* field;
        void (*set)(gaugectl::format::GaugeState&, uint32_t);
        uint32_t unknown;
        uint32_t fallback;
    };
    // Besides codes just past the known ones there are some with the top bit set. Read as a signed
    // number these turn negative, so a check for "too large" alone would let them through:
    // 0xFFFFFFFE would be -2.
    const Case cases[] = {
        {"outline style", setOutlineStyles, 9, 4},      {"outline style", setOutlineStyles, 0x80000005u, 4},
        {"fill type", setFillTypes, 5, 0},              {"fill type", setFillTypes, 2, 0},
        {"fill type", setFillTypes, 0xFFFFFFFFu, 0},    {"mark placement", setMarkPlacements, 3, 0},
        {"mark placement", setMarkPlacements, 0xFFFFFFFEu, 0},
        {"needle shape", setNeedleShapes, 3, 2},        {"needle shape", setNeedleShapes, 0x80000000u, 2},
    };
    for (const Case& c : cases) {
        for (const int id : {1000, 1009, 1017}) {
            for (const double dpr : {1.0, 2.0}) {
                // Both states start out the same and differ only in the code under test, so equal
                // images mean that the unknown code was drawn exactly as its fallback.
                gaugectl::format::GaugeState unknown = panelState(id), fallback = panelState(id);
                c.set(unknown, c.unknown);
                c.set(fallback, c.fallback);
                EXPECT_EQ(differingFraction(renderGauge(unknown, kGaugeSize, dpr, kProbeValue),
                                            renderGauge(fallback, kGaugeSize, dpr, kProbeValue), 0),
                          0.0)
                    << c.field << " " << c.unknown << " gauge " << id << " dpr " << dpr;
            }
        }
    }
}

} // namespace

TEST_F(GaugeRendererTest, NeedlesAreFoundByTheirInstanceNamesOnly)
{
    gaugectl::format::GaugeState state = panelState(1004);
    const auto needle = std::find_if(state.elements.begin(), state.elements.end(),
                                     [](const gaugectl::format::Element& e) { return e.kind == gaugectl::format::kKindNeedle; });
    ASSERT_NE(needle, state.elements.end());
    // Copied before the insertion, which may move the vector's elements and leave `needle`
    // pointing at nothing valid.
    gaugectl::format::Element second = *needle;
    second.instanceName = "Needle2";
    // Placed right behind the first needle, so that stream order makes it index 1.
    state.elements.insert(needle + 1, second);
    const GaugeRenderer renderer(state);
    ASSERT_EQ(renderer.look().needles.size(), 2u);
    // A name must match in full: "Needle" is only the start of two real names and finds neither,
    // and "Cap1" finds no needle. A failed search gives no index at all, so it cannot be confused
    // with index 0.
    struct { const char* name; std::optional<size_t> index; } cases[] = {
        {"Needle1", 0}, {"Needle2", 1}, {"Needle", std::nullopt}, {"Cap1", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderer.needleIndex(c.name), c.index) << c.name;
}
