#include "TestSupport.h"

#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/format/GaugeStream.h"

#include <cmath>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace gaugetest;
using gaugectl::GaugeWidget;

namespace {

class GaugeWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    static std::vector<uint8_t> stream(int controlId) { return gaugectl::format::writeGaugeState(panelState(controlId)); }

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
    ASSERT_TRUE(widget.load(stream(1009))) << widget.error().toStdString();
    EXPECT_TRUE(widget.isLoaded());
    EXPECT_EQ(widget.sizeHint(), QSize(132, 127));
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).renderer()->look().layer.startAngle, 90.0);
}

TEST_F(GaugeWidgetTest, RefusedStreamKeepsThePreviousState)
{
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(stream(1018)));
    const gaugectl::GaugeRenderer* before = gaugectl::GaugeWidgetPrivate::get(widget).renderer();

    std::vector<uint8_t> truncated = stream(1000);
    truncated.resize(700);
    std::vector<uint8_t> badSignature = stream(1000);
    badSignature[30] ^= 0x20;
    const std::vector<std::vector<uint8_t>> garbage = {{}, {1, 2, 3}, truncated, badSignature};
    for (const auto& bytes : garbage) {
        EXPECT_FALSE(widget.load(bytes));
        EXPECT_FALSE(widget.error().isEmpty());
        EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).renderer(), before);
        EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).renderer()->look().layer.sweep, 180.0);
    }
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
        EXPECT_EQ(widget.value(), c.found ? 42 : 5) << c.name;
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
                p.fillRect(gaugectl::GaugeWidgetPrivate::get(widget).needleRect(0, 61), Qt::transparent);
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
        const QRect before = gaugectl::GaugeWidgetPrivate::get(widget).needleRect(0, 12);
        widget.setNeedleValue("Needle1", 77);
        const QRect dirty = before.united(gaugectl::GaugeWidgetPrivate::get(widget).needleRect(0, 77));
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

// Records the regions of the paint events that reach the watched widgets.
class PaintRecorder : public QObject {
public:
    std::map<QObject*, QRegion> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A full dial whose dial reaches beyond the control on every side, so that its face covers every
// pixel of it.
gaugectl::format::GaugeState overflowingDialState()
{
    gaugectl::format::GaugeState state = panelState(1000);
    for (gaugectl::format::Element& e : state.elements) {
        if (auto* layer = std::get_if<gaugectl::format::LayerPayload>(&e.payload)) {
            layer->left = layer->top = -40;
            layer->width = layer->height = 180;
        }
    }
    gaugectl::format::sealGaugeState(state);
    return state;
}

TEST_F(GaugeWidgetTest, OneTickRepaintsOnlyTheSweptAreasAndNothingBeneathACoveringGauge)
{
    // No look of the panel covers every pixel of its rectangle, so the parent repaints beneath a
    // needle move; filled with its background first, as a control container has it, the gauge
    // covers its rectangle and the parent is left alone, as it is beneath a face that covers it.
    struct Case {
        const char* what;
        gaugectl::format::GaugeState state;
        bool fills;
        bool covers;
    };
    const Case cases[] = {
        {"round dial", panelState(1000), false, false},
        {"arc", panelState(1012), false, false},
        {"round dial, filled", panelState(1000), true, true},
        {"face over the whole control", overflowingDialState(), false, true},
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.resize(300, 200);
        auto* gauge = new GaugeWidget(&parent);
        gauge->setAutoFillBackground(c.fills);
        ASSERT_TRUE(gauge->load(gaugectl::format::writeGaugeState(c.state)));
        gauge->setGeometry(20, 30, 132, 127);
        gauge->setNeedleValue("Needle1", 20);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        QTest::qWait(20);

        PaintRecorder recorder;
        parent.installEventFilter(&recorder);
        gauge->installEventFilter(&recorder);
        const QRect before = gaugectl::GaugeWidgetPrivate::get(*gauge).needleRect(0, 20);
        gauge->setNeedleValue("Needle1", 27.5);
        const QRect swept = before.united(gaugectl::GaugeWidgetPrivate::get(*gauge).needleRect(0, 27.5));
        QTest::qWait(20);
        EXPECT_EQ(recorder.painted[gauge], QRegion(swept)) << c.what;
        EXPECT_EQ(recorder.painted.count(&parent) != 0, !c.covers) << c.what;

        // A look that no longer covers the control is painted once more, with the parent beneath.
        recorder.painted.clear();
        ASSERT_TRUE(gauge->load(stream(1000)));
        QTest::qWait(20);
        EXPECT_EQ(recorder.painted.count(&parent) != 0, !c.fills) << c.what;
        EXPECT_EQ(gauge->testAttribute(Qt::WA_OpaquePaintEvent), false) << c.what;
    }
}

TEST_F(GaugeWidgetTest, MovingOneOfTwoNeedlesRepaintsOnlyItsSweptArea)
{
    QWidget parent;
    parent.resize(200, 160);
    auto* gauge = new GaugeWidget(&parent);
    gauge->setAutoFillBackground(true);
    ASSERT_TRUE(gauge->load(gaugectl::format::writeGaugeState(twoNeedleState())));
    gauge->setGeometry(0, 0, 132, 127);
    gauge->setNeedleValue(QStringLiteral("Needle1"), 20);
    gauge->setNeedleValue(QStringLiteral("Needle2"), 60);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::qWait(20);

    const gaugectl::GaugeWidgetPrivate& d = gaugectl::GaugeWidgetPrivate::get(*gauge);
    PaintRecorder recorder;
    gauge->installEventFilter(&recorder);
    const QRect before = d.needleRect(1, 60);
    QImage image = paintWidget(*gauge, 1);
    gauge->setNeedleValue(QStringLiteral("Needle2"), 70);
    const QRect swept = before.united(d.needleRect(1, 70));
    QTest::qWait(20);
    EXPECT_EQ(recorder.painted[gauge], QRegion(swept));
    EXPECT_FALSE(swept.contains(d.needleRect(0, 20))) << "the first needle's area is left alone";
    recorder.painted.clear();
    gauge->setNeedleValue(QStringLiteral("Needle2"), 70);   // where it stands: nothing to repaint
    QTest::qWait(20);
    EXPECT_EQ(recorder.painted.count(gauge), 0u);
    // What the area holds is all that changed.
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(swept, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        gauge->paintGauge(p, swept);
    }
    EXPECT_EQ(differingFraction(image, paintWidget(*gauge, 1), 2), 0.0);
}

// Where a form editor sets the look as its name is typed, the look is read once the typing pauses;
// one not readable yet (a form's resources come after its properties) is tried again at a paint.
TEST_F(GaugeWidgetTest, DeferredLookIsReadOnceTypingPauses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("look.gauge"));
    GaugeWidget gauge;
    gauge.resize(132, 127);
    gaugectl::GaugeWidgetPrivate::get(gauge).deferLooks();
    QSignalSpy looks(&gauge, &GaugeWidget::lookChanged);
    for (int typed = 1; typed <= path.size(); ++typed)
        gauge.setLook(path.left(typed));
    EXPECT_EQ(looks.count(), path.size());
    EXPECT_EQ(gauge.look(), path);   // as typed, which the form keeps
    EXPECT_FALSE(gauge.isLoaded());
    QTest::qWait(600);
    EXPECT_FALSE(gauge.isLoaded());   // not there yet
    EXPECT_FALSE(gauge.error().isEmpty());

    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::vector<uint8_t> bytes = stream(1000);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    gauge.grab();   // a paint tries it again
    EXPECT_TRUE(gauge.isLoaded()) << gauge.error().toStdString();
    EXPECT_TRUE(gauge.error().isEmpty());
    EXPECT_EQ(gauge.look(), path);
}

TEST_F(GaugeWidgetTest, CacheIsKeptForTheSameLogicalSizeAndPixelRatio)
{
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(stream(1000)));
    widget.resize(132, 127);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 0);
    paintWidget(widget, 1);
    paintWidget(widget, 1);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 1);
    widget.setNeedleValue("Needle1", 90);   // a needle move keeps the static layers
    paintWidget(widget, 1);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 1);
    widget.resize(150, 140);
    paintWidget(widget, 1);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 2);
    ASSERT_TRUE(widget.load(stream(1001)));   // a new state
    paintWidget(widget, 1);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 3);
}

TEST_F(GaugeWidgetTest, PreparedCacheDrawsWhatAPaintDraws)
{
    // Drawn on a pool thread, taken over by the paint whether the pool has finished, is still
    // drawing or has not begun; or left aside when the widget changes size before its first paint.
    enum class Before { PoolDone, NoWait, Resized };
    for (const int id : {1000, 1006, 1012, 1019}) {
        for (const Before before : {Before::PoolDone, Before::NoWait, Before::Resized}) {
            GaugeWidget plain;
            ASSERT_TRUE(plain.load(stream(id)));
            plain.resize(before == Before::Resized ? QSize(150, 140) : QSize(132, 127));
            const QImage expected = paintWidget(plain, plain.devicePixelRatioF());

            GaugeWidget prepared;
            ASSERT_TRUE(prepared.load(stream(id)));
            prepared.resize(132, 127);
            prepared.prepareCache();
            if (before == Before::PoolDone)
                QThreadPool::globalInstance()->waitForDone();
            if (before == Before::Resized)
                prepared.resize(150, 140);
            EXPECT_EQ(differingFraction(paintWidget(prepared, prepared.devicePixelRatioF()), expected, 0), 0.0)
                << id << " case " << static_cast<int>(before);
            EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(prepared).cacheBuildCount(), 1) << id;
        }
    }
}

TEST_F(GaugeWidgetTest, PreparationOutlivesItsWidgetAndItsState)
{
    // A preparation still running when its widget loads a new state or goes away draws into its
    // own images only; the new state gets its own cache.
    auto widget = std::make_unique<GaugeWidget>();
    ASSERT_TRUE(widget->load(stream(1003)));
    widget->resize(132, 127);
    widget->prepareCache();
    ASSERT_TRUE(widget->load(stream(1010)));
    GaugeWidget plain;
    ASSERT_TRUE(plain.load(stream(1010)));
    plain.resize(132, 127);
    EXPECT_EQ(differingFraction(paintWidget(*widget, 1), paintWidget(plain, 1), 0), 0.0);
    for (int i = 0; i < 8; ++i) {
        auto gone = std::make_unique<GaugeWidget>();
        ASSERT_TRUE(gone->load(stream(1000 + i)));
        gone->resize(132, 127);
        gone->prepareCache();
    }
    QThreadPool::globalInstance()->waitForDone();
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
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 1);
    paintWidget(widget, 1.5);
    paintWidget(widget, 1.5);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 2);
    // Through the widget's own paint event too.
    const QImage grabbed = widget.grab().toImage();
    EXPECT_EQ(grabbed.size(), QSize(132, 127) * widget.devicePixelRatioF());
    widget.grab();
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(widget).cacheBuildCount(), 3);
}

// A gauge in a shown, active window beside another widget that can take the focus.
class FocusedGaugeTest : public GaugeWidgetTest {
protected:

    struct Window {
        QWidget window;
        GaugeWidget* gauge = nullptr;
        QWidget* other = nullptr;
    };

    static std::unique_ptr<Window> showGauge(int controlId)
    {
        auto w = std::make_unique<Window>();
        w->gauge = new GaugeWidget(&w->window);
        EXPECT_TRUE(w->gauge->load(stream(controlId)));
        w->gauge->setGeometry(0, 0, 132, 127);
        w->gauge->setFocusPolicy(Qt::StrongFocus);
        w->other = new QWidget(&w->window);
        w->other->setGeometry(140, 0, 20, 20);
        w->other->setFocusPolicy(Qt::StrongFocus);
        w->window.resize(170, 127);
        w->window.show();
        w->window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w->window));
        w->other->setFocus();
        return w;
    }

    // The focus as the keyboard gives it.
    static void focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget->hasFocus());
    }

    static QRgb ring(const GaugeWidget& gauge) { return gaugectl::GaugeWidgetPrivate::get(gauge).renderer()->focusColour().rgba(); }

    // The largest channel difference between two colours.
    static int distance(QRgb a, QRgb b)
    {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                         std::abs(qAlpha(a) - qAlpha(b))});
    }

    // The sum of the channel differences, which any blend toward b reduces.
    static int spread(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
             + std::abs(qAlpha(a) - qAlpha(b));
    }

    static QRgb pixelAt(const QImage& image, const QPointF& logical)
    {
        const QPointF device = logical * image.devicePixelRatio();
        return image.pixel(static_cast<int>(device.x()), static_cast<int>(device.y()));
    }
};

TEST_F(FocusedGaugeTest, FocusRingLiesOverEveryGaugesEdgeAndLeavesTheCachesAlone)
{
    for (int id = 1000; id <= 1023; ++id) {
        auto w = showGauge(id);
        const QImage plain = paintWidget(*w->gauge, 1).convertToFormat(QImage::Format_ARGB32);
        focus(w->gauge);
        const QImage ringed = paintWidget(*w->gauge, 1).convertToFormat(QImage::Format_ARGB32);
        // Every pixel the ring touches moves toward the ring's colour (give or take the rounding
        // of the faintest blends), and there are enough of them for a ring around the whole gauge.
        int touched = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb before = plain.pixel(x, y), after = ringed.pixel(x, y);
                if (before == after)
                    continue;
                ++touched;
                EXPECT_LE(spread(after, ring(*w->gauge)), spread(before, ring(*w->gauge)) + 1) << id << " at " << x << "," << y;
            }
        }
        EXPECT_GT(touched, 350) << id;
        const QPointF pivot = gaugectl::GaugeWidgetPrivate::get(*w->gauge).renderer()->geometry(QSizeF(w->gauge->size())).centre();
        EXPECT_EQ(pixelAt(ringed, pivot), pixelAt(plain, pivot)) << id;

        focus(w->other);
        EXPECT_EQ(differingFraction(paintWidget(*w->gauge, 1), plain, 0), 0.0) << id;
        EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(*w->gauge).cacheBuildCount(), 1) << id;
    }
}

TEST_F(FocusedGaugeTest, FocusRingRunsAlongTheDialOrThePlateAtEveryPixelRatio)
{
    // Full dial 1000 is round; 1002 stands on a square plate with rounded corners. A point on
    // the top edge beside the top of the dial lies on the plate's edge but outside the dial.
    struct Case { int id; double dx; bool onRing; } cases[] = {
        {1000, 0, true}, {1000, -40, false}, {1000, 40, false}, {1002, 0, true}, {1002, -40, true}, {1002, 40, true},
    };
    for (const auto& c : cases) {
        auto w = showGauge(c.id);
        const gaugectl::GaugeGeometry g = gaugectl::GaugeWidgetPrivate::get(*w->gauge).renderer()->geometry(QSizeF(w->gauge->size()));
        const QPointF probe(g.centre().x() + c.dx, g.centre().y() - 50 * g.unit() + 0.5);
        for (const double dpr : {1.0, 2.0}) {
            w->other->setFocus();
            const QImage plain = paintWidget(*w->gauge, dpr);
            focus(w->gauge);
            const QImage ringed = paintWidget(*w->gauge, dpr);
            if (c.onRing)
                EXPECT_LE(distance(pixelAt(ringed, probe), ring(*w->gauge)), 8) << c.id << " " << c.dx << " dpr " << dpr;
            else
                EXPECT_EQ(pixelAt(ringed, probe), pixelAt(plain, probe)) << c.id << " " << c.dx << " dpr " << dpr;
        }
    }

    // A new state while the gauge has the focus: the ring follows the new edge.
    auto w = showGauge(1000);
    focus(w->gauge);
    paintWidget(*w->gauge, 1);
    ASSERT_TRUE(w->gauge->load(stream(1002)));
    const gaugectl::GaugeGeometry g = gaugectl::GaugeWidgetPrivate::get(*w->gauge).renderer()->geometry(QSizeF(w->gauge->size()));
    const QPointF besideTheDial(g.centre().x() - 40, g.centre().y() - 50 * g.unit() + 0.5);
    EXPECT_LE(distance(pixelAt(paintWidget(*w->gauge, 1), besideTheDial), ring(*w->gauge)), 8);
}

TEST_F(FocusedGaugeTest, FocusRingShowsOnScreenOnlyWhereTheFocusCameFromTheKeyboard)
{
    auto w = showGauge(1000);
    const gaugectl::GaugeGeometry g = gaugectl::GaugeWidgetPrivate::get(*w->gauge).renderer()->geometry(QSizeF(w->gauge->size()));
    const QPoint probe(static_cast<int>(g.centre().x()), static_cast<int>(std::lround(g.centre().y() - 50 * g.unit())));
    // What the window shows, as its backing store holds it: no repaint is forced.
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        return w->window.screen()->grabWindow(w->window.winId()).toImage().pixel(probe);
    };
    const auto waitFor = [&](QRgb colour) {
        return QTest::qWaitFor([&] { return distance(onScreen(), colour) <= 8; }, 2000);
    };
    const QRgb plain = onScreen();
    ASSERT_GT(distance(plain, ring(*w->gauge)), 100);
    const int builds = gaugectl::GaugeWidgetPrivate::get(*w->gauge).cacheBuildCount();

    // Focus given by the program (the first gauge at start) or by the mouse shows no ring.
    for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::MouseFocusReason}) {
        w->gauge->setFocus(reason);
        ASSERT_TRUE(w->gauge->hasFocus());
        QTest::qWait(50);
        EXPECT_EQ(onScreen(), plain) << reason;
        w->other->setFocus();
    }
    // Tab from the other widget brings the focus round to the gauge, with its ring.
    QTest::keyClick(w->other, Qt::Key_Tab);
    ASSERT_TRUE(w->gauge->hasFocus());
    EXPECT_TRUE(waitFor(ring(*w->gauge)));
    QTest::keyClick(w->gauge, Qt::Key_Backtab);
    ASSERT_TRUE(w->other->hasFocus());
    EXPECT_TRUE(waitFor(plain));
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(*w->gauge).cacheBuildCount(), builds);
}

TEST_F(FocusedGaugeTest, RepaintingTheNeedleRegionKeepsTheFocusRing)
{
    // A fan's pivot sits near its edge, so the region a needle move repaints crosses the ring.
    auto w = showGauge(1019);
    GaugeWidget& gauge = *w->gauge;
    focus(&gauge);
    const QRect dirty = gaugectl::GaugeWidgetPrivate::get(gauge).needleRect(0, 3).united(gaugectl::GaugeWidgetPrivate::get(gauge).needleRect(0, 97));
    for (const double dpr : {1.0, 2.0}) {
        gauge.setNeedleValue("Needle1", 3);
        QImage image = paintWidget(gauge, dpr);
        gauge.setNeedleValue("Needle1", 97);
        {
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(dirty, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            gauge.paintGauge(p, dirty);
        }
        const QImage whole = paintWidget(gauge, dpr);
        EXPECT_EQ(differingFraction(image, whole, 2), 0.0) << "dpr " << dpr;
        // The case tests something only where the region holds some of the ring.
        w->other->setFocus();
        const QImage plain = paintWidget(gauge, dpr);
        focus(&gauge);
        int ringInDirty = 0;
        const QRect devicePixels(dirty.topLeft() * dpr, dirty.size() * dpr);
        for (int y = devicePixels.top(); y <= devicePixels.bottom(); ++y)
            for (int x = devicePixels.left(); x <= devicePixels.right(); ++x)
                ringInDirty += distance(whole.pixel(x, y), plain.pixel(x, y)) > 40;
        EXPECT_GT(ringInDirty, 10 * dpr) << "dpr " << dpr;
    }
}

} // namespace
