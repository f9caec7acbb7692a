#include "TestSupport.h"

#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/format/GaugeStream.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace gaugetest;
using gaugectl::GaugeWidget;

namespace {

class GaugeWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    static std::vector<uint8_t> stream(int controlId) { return gaugefmt::writeGaugeState(panelState(controlId)); }

    // The widget drawn through its caches into an image at dpr.
    static QImage paintWidget(GaugeWidget& widget, double dpr, const QRect& exposed = {})
    {
        return renderImage(QSizeF(widget.size()), dpr, [&](QPainter& p) { widget.paintGauge(p, exposed.isNull() ? widget.rect() : exposed); });
    }
};

TEST_F(GaugeWidgetTest, LoadsAStreamAndTakesTheRootsSize)
{
    GaugeWidget widget;
    EXPECT_FALSE(widget.isLoaded());
    std::string error;
    ASSERT_TRUE(widget.load(stream(1009), &error)) << error;
    EXPECT_TRUE(widget.isLoaded());
    EXPECT_EQ(widget.sizeHint(), QSize(132, 127));
    EXPECT_EQ(widget.renderer()->look().layer.startAngle, 90.0);
}

TEST_F(GaugeWidgetTest, RefusedStreamKeepsThePreviousState)
{
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(stream(1018)));
    const gaugectl::GaugeRenderer* before = widget.renderer();

    std::vector<uint8_t> truncated = stream(1000);
    truncated.resize(700);
    std::vector<uint8_t> badSignature = stream(1000);
    badSignature[30] ^= 0x20;
    const std::vector<std::vector<uint8_t>> garbage = {{}, {1, 2, 3}, truncated, badSignature};
    for (const auto& bytes : garbage) {
        std::string error;
        EXPECT_FALSE(widget.load(bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(widget.renderer(), before);
        EXPECT_EQ(widget.renderer()->look().layer.sweep, 180.0);
    }
    EXPECT_FALSE(GaugeWidget().load(truncated));   // no error requested, none written
}

TEST_F(GaugeWidgetTest, SetNeedleValueFindsTheNeedleByInstanceName)
{
    GaugeWidget widget;
    EXPECT_FALSE(widget.setNeedleValue("Needle1", 10));   // nothing loaded
    ASSERT_TRUE(widget.load(stream(1000)));
    struct { const char* name; bool found; } cases[] = {
        {"Needle1", true}, {"Needle", false}, {"needle1", false}, {"Cap1", false}, {"", false}, {"圆表Range1", false},
    };
    for (const auto& c : cases) {
        widget.setNeedleValue("Needle1", 5);
        EXPECT_EQ(widget.setNeedleValue(c.name, 42), c.found) << c.name;
        EXPECT_EQ(widget.needleValue(), c.found ? 42 : 5) << c.name;
    }
}

TEST_F(GaugeWidgetTest, CachedDrawingMatchesTheRenderer)
{
    for (const int id : {1003, 1009, 1022}) {
        for (const double dpr : {1.0, 2.0}) {
            GaugeWidget widget;
            ASSERT_TRUE(widget.load(stream(id)));
            widget.resize(132, 127);
            widget.setNeedleValue("Needle1", 61);
            QImage cached = paintWidget(widget, dpr);
            QImage direct = renderGauge(panelState(id), kGaugeSize, dpr, 61);
            // The cached needle is an image turned with filtering, close to the drawn one...
            EXPECT_LT(differingFraction(cached, direct, 64), 0.002) << id << " dpr " << dpr;
            // ...and everything else is the same.
            for (QImage* image : {&cached, &direct}) {
                QPainter p(image);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(widget.needleRect(61), Qt::transparent);
            }
            EXPECT_EQ(differingFraction(cached, direct, 2), 0.0) << id << " dpr " << dpr;
        }
    }
}

TEST_F(GaugeWidgetTest, RepaintingTheNeedleRegionAloneGivesTheNewGauge)
{
    // The update region of a needle move must hold everything that changes.
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(stream(1001)));
    widget.resize(132, 127);
    for (const double dpr : {1.0, 2.0}) {
        widget.setNeedleValue("Needle1", 12);
        QImage image = paintWidget(widget, dpr);
        const QRect before = widget.needleRect(12);
        widget.setNeedleValue("Needle1", 77);
        const QRect dirty = before.united(widget.needleRect(77));
        {
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(dirty, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            widget.paintGauge(p, dirty);
        }
        // Clipped and unclipped antialiasing may round a channel differently by one or two.
        EXPECT_EQ(differingFraction(image, paintWidget(widget, dpr), 2), 0.0) << "dpr " << dpr;
        EXPECT_LT(dirty.width() * dirty.height(), 132 * 127 * 3 / 4);
    }
}

TEST_F(GaugeWidgetTest, CacheIsKeptForTheSameLogicalSizeAndPixelRatio)
{
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(stream(1000)));
    widget.resize(132, 127);
    EXPECT_EQ(widget.cacheBuildCount(), 0);
    paintWidget(widget, 1);
    paintWidget(widget, 1);
    EXPECT_EQ(widget.cacheBuildCount(), 1);
    widget.setNeedleValue("Needle1", 90);   // a needle move keeps the static layers
    paintWidget(widget, 1);
    EXPECT_EQ(widget.cacheBuildCount(), 1);
    widget.resize(150, 140);
    paintWidget(widget, 1);
    EXPECT_EQ(widget.cacheBuildCount(), 2);
    ASSERT_TRUE(widget.load(stream(1001)));   // a new state
    paintWidget(widget, 1);
    EXPECT_EQ(widget.cacheBuildCount(), 3);
}

TEST_F(GaugeWidgetTest, CacheHoldsOnHiDpiWhereDevicePixelsDifferFromLogicalSize)
{
    // A cache keyed on its image's device size but compared with the widget's logical size would
    // be rebuilt on every paint at a ratio other than 1.
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(stream(1005)));
    widget.resize(132, 127);
    for (int i = 0; i < 3; ++i) {
        widget.setNeedleValue("Needle1", 10.0 * i);
        paintWidget(widget, 2, QRect(40, 40, 20, 20));
    }
    EXPECT_EQ(widget.cacheBuildCount(), 1);
    paintWidget(widget, 1.5);
    paintWidget(widget, 1.5);
    EXPECT_EQ(widget.cacheBuildCount(), 2);
    // Through the widget's own paint event too.
    const QImage grabbed = widget.grab().toImage();
    EXPECT_EQ(grabbed.size(), QSize(132, 127) * widget.devicePixelRatioF());
    widget.grab();
    EXPECT_EQ(widget.cacheBuildCount(), 3);
}

} // namespace
