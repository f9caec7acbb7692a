// GaugeItem against GaugeWidget: the same look and value rendered by Qt Quick's software back end
// and by the widget's painting, at device pixel ratios 1 and 2; a value change that only turns
// nodes; the forms a look's name takes; the type as QML sees it.

#include "OffscreenScene.h"
#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/core/tests/MotionSupport.h"
#include "gaugectl/core/tests/TestSupport.h"
#include "gaugectl/format/GaugeStream.h"
#include "gaugectl/quick/GaugeItemPrivate.h"

#include <QFile>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

#ifdef GAUGE_QUICK_STATIC_PLUGIN
Q_IMPORT_QML_PLUGIN(VorandelGaugePlugin)
#endif

namespace {

using gaugectl::GaugeItem;

const QColor kBackground(0xef, 0xef, 0xef);

QString lookResource(int controlId)
{
    return QStringLiteral(":/looks/look-%1.json").arg(controlId);
}

const gaugectl::format::LayerPayload& layerOf(const gaugectl::format::GaugeState& state)
{
    return std::get<gaugectl::format::LayerPayload>(state.findByKind(gaugectl::format::kKindLayer)->payload);
}

// Whether two images of the same size differ anywhere by more than the tolerance in some channel.
bool differs(const QImage& a, const QImage& b, int tolerance)
{
    return gaugetest::differingFraction(a, b, tolerance) > 0;
}

// The widget's render of a look at value over the window's background, as a paint event draws it.
QImage widgetRender(const gaugectl::format::GaugeState& state, const QSize& size, double dpr, double value)
{
    gaugectl::GaugeWidget widget;
    widget.load(state);
    widget.resize(size);
    widget.setNeedleValue(QString::fromStdString(state.findByKind(gaugectl::format::kKindNeedle)->instanceName), value);
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(kBackground);
    QPainter painter(&image);
    widget.paintGauge(painter, widget.rect());
    return image;
}

// A scene holding one gauge item of the look's own size.
struct ItemScene {
    ItemScene(const QString& look, const QSize& size, double dpr)
        : scene(size, dpr, kBackground)
    {
        item = new GaugeItem(scene.root());
        item->setLook(look);
        item->setSize(QSizeF(size));
    }
    gaugetest::OffscreenScene scene;
    GaugeItem* item = nullptr;   // the scene's root owns it
};

// The item and the widget draw the same images and blit them the same way, so their renders agree
// to rounding: at most this much in any channel of any pixel (measured: 1). A needle one hundredth
// of the scale away differs by well over a hundred along its edges.
constexpr int kTolerance = 2;

struct MatchCase {
    int controlId;
    double dpr;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << "gauge" << c.controlId << "_dpr" << c.dpr;
}

class GaugeItemMatchesWidget : public ::testing::TestWithParam<MatchCase> {};

// One scene walks the needle from end to end, so the later frames are the renderer's partial repaints.
TEST_P(GaugeItemMatchesWidget, AtTheEndsAndTheMiddleOfTheScale)
{
    const auto [controlId, dpr] = GetParam();
    const gaugectl::format::GaugeState state = gaugetest::panelState(controlId);
    const QSize size(132, 127);
    const gaugectl::format::LayerPayload& layer = layerOf(state);
    const double step = (layer.maximum - layer.minimum) / 100;
    ItemScene s(lookResource(controlId), size, dpr);
    ASSERT_TRUE(s.item->isLoaded()) << s.item->error().toStdString();
    for (const double value : {layer.minimum, (layer.minimum + layer.maximum) / 2, layer.maximum}) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        s.item->setValue(value);
        const QImage item = s.scene.render();
        const QImage widget = widgetRender(state, size, dpr, value);
        ASSERT_EQ(item.size(), widget.size());
        EXPECT_FALSE(differs(item, widget, kTolerance));
        const double nearby = value == layer.maximum ? value - step : value + step;
        EXPECT_TRUE(differs(item, widgetRender(state, size, dpr, nearby), kTolerance));
    }
}

INSTANTIATE_TEST_SUITE_P(PanelLooks, GaugeItemMatchesWidget,
                         ::testing::Values(MatchCase{1000, 1}, MatchCase{1000, 2}, MatchCase{1007, 1}, MatchCase{1007, 2},
                                           MatchCase{1016, 1}, MatchCase{1016, 2}, MatchCase{1021, 1}, MatchCase{1021, 2}));

// The ordinary way: a window of its own, shown, and grabbed.
TEST(GaugeItem, GrabbedWindowMatchesWidget)
{
    gaugetest::OffscreenScene::useSoftwareBackEnd();
    const QSize size(132, 127);
    QQuickWindow window;
    window.setColor(kBackground);
    window.resize(size);
    auto* item = new GaugeItem(window.contentItem());
    item->setLook(lookResource(1007));
    item->setSize(QSizeF(size));
    item->setValue(63);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage grabbed = window.grabWindow();
    ASSERT_EQ(grabbed.devicePixelRatio(), 1.0);
    EXPECT_FALSE(differs(grabbed, widgetRender(gaugetest::panelState(1007), size, 1, 63), kTolerance));
}

// A look written as JSON draws as its stream does: the JSON form of a panel look, written to a file,
// and a look edited by hand (the panel's gauge with a green face, a red needle, half a circle), each
// against the widget's render of the state the JSON stands for.
TEST(GaugeItem, JsonLookMatchesWidget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const gaugectl::format::GaugeState panel = gaugetest::panelState(1016);
    const QString panelJson = dir.filePath(QStringLiteral("gauge-1016.json"));
    {
        QFile file(panelJson);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gaugectl::gaugeStateToJson(panel));
    }
    const QString edited = QStringLiteral("qrc:/looks/edited-look.json");
    const auto editedStream = gaugectl::readLookFile(QStringLiteral(":/looks/edited-look.json"));
    ASSERT_TRUE(editedStream) << editedStream.error().message();
    const auto editedState = gaugectl::format::readGaugeState(editedStream.value());
    ASSERT_TRUE(editedState);

    const QSize size(132, 127);
    const struct {
        QString look;
        const gaugectl::format::GaugeState& state;
    } cases[] = {{panelJson, panel}, {edited, editedState.value()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look.toStdString());
        const gaugectl::format::LayerPayload& layer = layerOf(c.state);
        const double value = layer.minimum + (layer.maximum - layer.minimum) * 0.3;
        ItemScene s(c.look, size, 1);
        ASSERT_TRUE(s.item->isLoaded()) << s.item->error().toStdString();
        s.item->setValue(value);
        const QImage item = s.scene.render();
        EXPECT_FALSE(differs(item, widgetRender(c.state, size, 1, value), kTolerance));
        EXPECT_TRUE(differs(item, widgetRender(c.state, size, 1, value + (layer.maximum - layer.minimum) / 100), kTolerance));
    }
    // The edit shows: the hand-made look is not the panel look drawn.
    ItemScene editedScene(edited, size, 1);
    ItemScene panelScene(panelJson, size, 1);
    EXPECT_TRUE(differs(editedScene.scene.render(), panelScene.scene.render(), kTolerance));
}

// The images are drawn and made textures once; each new value only turns the needle.
TEST(GaugeItem, ValueChangeOnlyTurnsTheNeedle)
{
    ItemScene s(lookResource(1000), QSize(132, 127), 2);
    QImage previous = s.scene.render();
    ASSERT_EQ(gaugectl::GaugeItemPrivate::get(*s.item).imageDrawCount(), 1);
    ASSERT_EQ(gaugectl::GaugeItemPrivate::get(*s.item).textureUploadCount(), 1);
    for (int value = 5; value <= 100; value += 5) {
        s.item->setValue(value);
        const QImage frame = s.scene.render();
        EXPECT_TRUE(differs(frame, previous, kTolerance)) << "value " << value;
        previous = frame;
    }
    EXPECT_EQ(gaugectl::GaugeItemPrivate::get(*s.item).imageDrawCount(), 1);
    EXPECT_EQ(gaugectl::GaugeItemPrivate::get(*s.item).textureUploadCount(), 1);

    // What does call for new images: another size, another look.
    s.item->setSize(QSizeF(120, 120));
    s.scene.render();
    EXPECT_EQ(gaugectl::GaugeItemPrivate::get(*s.item).imageDrawCount(), 2);
    s.item->setLook(lookResource(1021));
    s.scene.render();
    EXPECT_EQ(gaugectl::GaugeItemPrivate::get(*s.item).imageDrawCount(), 3);
    EXPECT_EQ(gaugectl::GaugeItemPrivate::get(*s.item).textureUploadCount(), 3);
}

// A needle name the look does not hold is reported; the look's needle stays at the value it was
// given, as a widget's does.
TEST(GaugeItem, UnknownNeedleIsReportedAndTheNeedleStays)
{
    const QSize size(132, 127);
    ItemScene s(lookResource(1000), size, 1);
    s.item->setValue(70);
    EXPECT_TRUE(s.item->error().isEmpty()) << s.item->error().toStdString();
    s.item->setNeedle(QStringLiteral("Needle1"));
    EXPECT_TRUE(s.item->error().isEmpty()) << s.item->error().toStdString();
    s.item->setNeedle(QStringLiteral("Needle9"));
    EXPECT_TRUE(s.item->isLoaded());
    EXPECT_TRUE(s.item->error().contains(QStringLiteral("no needle named Needle9"))) << s.item->error().toStdString();
    EXPECT_EQ(s.item->value(), 0.0);   // Needle9's, never set
    EXPECT_EQ(s.item->needleValue(QStringLiteral("Needle1")), 70.0);
    const QImage stays = widgetRender(gaugetest::panelState(1000), size, 1, 70);
    EXPECT_FALSE(differs(s.scene.render(), stays, kTolerance));
}

// The type as a QML document uses it, through the module's import.
TEST(GaugeItem, LoadsFromQml)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import VorandelGauge\n"
                      "GaugeItem { look: \"qrc:/looks/look-1021.json\"; needle: \"Needle1\"; value: 30 }\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* item = qobject_cast<GaugeItem*>(object.get());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(object->property("loaded").toBool());
    EXPECT_EQ(object->property("error").toString(), QString());
    EXPECT_EQ(object->property("value").toDouble(), 30.0);
    EXPECT_EQ(item->implicitWidth(), 132);
    EXPECT_EQ(item->implicitHeight(), 127);
}

// A damped needle turns frame by frame on the clock all animations share, as a widget's does, and
// the clock stops once it stands at its value.
TEST(GaugeItem, DampedNeedleTurnsFrameByFrameAndTheClockStops)
{
    gaugetest::SteppedClock clock;
    const QSize size(132, 127);
    gaugetest::OffscreenScene scene(size, 1, kBackground);
    auto* item = new GaugeItem(scene.root());
    item->setSize(QSizeF(size));
    const QJsonObject damped { { "motion", QJsonObject { { "kind", "damped" }, { "timeMs", 100 } } } };
    ASSERT_TRUE(item->load(gaugetest::twoNeedleLook({ { "Needle1", damped } })));
    scene.render();
    QSignalSpy displayed(item, &GaugeItem::displayedValueChanged);
    item->setValue(80);
    EXPECT_EQ(item->value(), 80);
    EXPECT_FALSE(differs(scene.render(), widgetRender(gaugetest::twoNeedleState(), size, 1, 0), kTolerance))
        << "the needle sets off from where it stood";

    const QAbstractAnimation& animator = gaugectl::GaugeItemPrivate::get(*item).model.animator();
    for (int tick = 0; tick < 300 && animator.state() == QAbstractAnimation::Running; ++tick) {
        clock.step(16);
        const double t = animator.currentTime() / 1000.0;
        if (animator.state() == QAbstractAnimation::Running) {
            ASSERT_NEAR(item->displayedValue(), 80 - 80 * (1 + t / 0.1) * std::exp(-t / 0.1), 0.005 * 80) << t;
        }
    }
    EXPECT_EQ(item->displayedValue(), 80);
    EXPECT_GT(displayed.count(), 20);
    EXPECT_FALSE(differs(scene.render(), widgetRender(gaugetest::twoNeedleState(), size, 1, 80), kTolerance));
    clock.settle();
    EXPECT_FALSE(clock.isRunning()) << "the clock runs on with every needle at rest";
}

} // namespace
