#include "TestSupport.h"
#include "ZoneSupport.h"

#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/format/GaugeStream.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

using namespace gaugetest;
using gaugectl::GaugeWidget;

namespace {

std::vector<uint8_t> streamWithScale(int controlId, double minimum, double maximum)
{
    gaugectl::format::GaugeState state = panelState(controlId);
    for (gaugectl::format::Element& e : state.elements) {
        if (auto* layer = std::get_if<gaugectl::format::LayerPayload>(&e.payload)) {
            layer->minimum = minimum;
            layer->maximum = maximum;
        }
    }
    gaugectl::format::sealGaugeState(state);
    return gaugectl::format::writeGaugeState(state);
}

class GaugeAccessibleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    static QAccessibleInterface* accessibleOf(GaugeWidget& widget)
    {
        return QAccessible::queryAccessibleInterface(&widget);
    }
};

TEST_F(GaugeAccessibleTest, GaugeIsAReadOnlyDialNamedByItsWidget)
{
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(gaugectl::format::writeGaugeState(panelState(1000))));
    QAccessibleInterface* iface = accessibleOf(widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dial);
    EXPECT_EQ(iface->object(), &widget);
    EXPECT_TRUE(iface->state().readOnly);
    // A gauge takes no value from the user: no value interface (which bridges turn into Increase and
    // Decrease actions) and no action of its own.
    EXPECT_EQ(iface->valueInterface(), nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().isEmpty());

    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Gauge"));
    widget.setAccessibleName(QStringLiteral("Gauge 1007"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Gauge 1007"));
    widget.setAccessibleName(QString());
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Gauge"));
}

TEST_F(GaugeAccessibleTest, ValueIsTheOneLastSentOnTheLoadedScale)
{
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(streamWithScale(1000, -40, 60)));
    QAccessibleInterface* iface = accessibleOf(widget);
    ASSERT_NE(iface, nullptr);

    // Beyond the scale the needle stops at its end, but the value reported is the one sent.
    struct { const char* needle; double sent; double reported; } cases[] = {
        {"Needle1", 12.75, 12.75}, {"Needle1", -40, -40}, {"Needle1", 60, 60}, {"Needle1", 75, 75},
        {"Needle1", -55.5, -55.5}, {"NoSuchNeedle", 3, -55.5}, {"Needle1", -55.5, -55.5},
    };
    for (const auto& c : cases) {
        widget.setNeedleValue(c.needle, c.sent);
        EXPECT_EQ(iface->text(QAccessible::Value), QString::number(c.reported)) << c.needle << " " << c.sent;
        EXPECT_EQ(iface->text(QAccessible::Description),
                  QString::number(c.reported) + QStringLiteral(" on a scale of -40 to 60")) << c.needle << " " << c.sent;
    }

    // The interface outlives a new state and reads the new scale, a reversed one too.
    ASSERT_TRUE(widget.load(streamWithScale(1019, 500, 0)));
    EXPECT_EQ(accessibleOf(widget), iface);
    EXPECT_EQ(iface->text(QAccessible::Description), QString::number(widget.value()) + QStringLiteral(" on a scale of 500 to 0"));
}

TEST_F(GaugeAccessibleTest, DescriptionGivesEachNeedleItsOwnValue)
{
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(gaugectl::format::writeGaugeState(twoNeedleState())));
    QAccessibleInterface* iface = accessibleOf(widget);
    ASSERT_NE(iface, nullptr);
    widget.setNeedleValue(QStringLiteral("Needle1"), 20);
    widget.setNeedleValue(QStringLiteral("Needle2"), 80);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("20"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Needle1 at 20, Needle2 at 80, on a scale of 0 to 100"));
}

TEST_F(GaugeAccessibleTest, GaugeWithNothingLoadedHasNoValue)
{
    GaugeWidget widget;
    QAccessibleInterface* iface = accessibleOf(widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dial);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Gauge"));
    EXPECT_TRUE(iface->text(QAccessible::Value).isEmpty());
    EXPECT_TRUE(iface->text(QAccessible::Description).isEmpty());
}

// What the needle path asks of accessibility while no assistive technology listens.
std::vector<QObject*> g_queried;
std::vector<QAccessible::Event> g_events;

QAccessibleInterface* recordQuery(const QString&, QObject* object)
{
    g_queried.push_back(object);
    return nullptr;
}

void recordEvent(QAccessibleEvent* event)
{
    g_events.push_back(event->type());
}

TEST_F(GaugeAccessibleTest, NeedleMovesCostNothingWhileNoAssistiveTechnologyListens)
{
    // Offscreen, nothing listens; a needle move must then neither build the accessible interface
    // nor send an event.
    ASSERT_FALSE(QAccessible::isActive());
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(gaugectl::format::writeGaugeState(panelState(1004))));
    QAccessible::installFactory(&recordQuery);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&recordEvent);
    g_queried.clear();
    g_events.clear();
    for (int i = 0; i < 10; ++i)
        widget.setNeedleValue("Needle1", 5.0 * i);
    QAccessible::installUpdateHandler(previous);
    QAccessible::removeFactory(&recordQuery);
    EXPECT_EQ(widget.value(), 45.0);
    EXPECT_TRUE(g_queried.empty());
    EXPECT_TRUE(g_events.empty());
}

// One of the library's sample looks, as its file holds it.
QByteArray sampleLook(const char* name)
{
    QFile file(QStringLiteral(GAUGE_SAMPLE_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(GaugeAccessibleTest, DescriptionSaysTheZoneWithValuesAsTheLabelsWriteThem)
{
    const QJsonObject labels { { "suffix", " rpm x100" } };
    struct Case {
        const char* what;
        QByteArray look;
        double value;
        const char* description;
    };
    const Case cases[] = {
        { "one needle in a warning zone", zonedLook(usualZones(), labels, panelState(1000)), 72,
          "72 rpm x100, warning zone, on a scale of 0 rpm x100 to 100 rpm x100" },
        { "a reading finer than the labels' steps", zonedLook(usualZones(), QJsonObject { { "suffix", " rpm x1000" }, { "divide", 10 } }, panelState(1000)), 72.5,
          "7.25 rpm x1000, warning zone, on a scale of 0 rpm x1000 to 10 rpm x1000" },
        { "in a zone named apart from its severity", zonedLook(usualZones(), labels, panelState(1000)), 90,
          "90 rpm x100, redline zone, critical, on a scale of 0 rpm x100 to 100 rpm x100" },
        { "in a normal zone", zonedLook(usualZones(), labels, panelState(1000)), 30,
          "30 rpm x100, cruise zone, on a scale of 0 rpm x100 to 100 rpm x100" },
        { "in none", zonedLook(usualZones(), labels, panelState(1000)), 120,
          "120 rpm x100 on a scale of 0 rpm x100 to 100 rpm x100" },
        { "two needles", zonedLook(usualZones(), labels), 72,
          "Needle1 at 72 rpm x100, warning zone; Needle2 at 0 rpm x100, cruise zone; on a scale of 0 rpm x100 to 100 rpm x100" },
        { "zones and plain labels", zonedLook(), 85,
          "Needle1 at 85, redline zone, critical; Needle2 at 0, cruise zone; on a scale of 0 to 100" },
        { "labels with a text but no zones", zonedLook({}, labels), 85,
          "Needle1 at 85 rpm x100, Needle2 at 0 rpm x100, on a scale of 0 rpm x100 to 100 rpm x100" },
        // The labels show thousands without a unit; the readout's text carries the whole unit.
        { "a look with a readout", sampleLook("tachometer.json"), 7250,
          "Needle1 at 7250 rpm, redline zone, critical; Peak1 at 7250 rpm; on a scale of 0 rpm to 8000 rpm" },
    };
    for (const Case& c : cases) {
        GaugeWidget widget;
        ASSERT_TRUE(widget.load(c.look)) << c.what << ": " << widget.error().toStdString();
        widget.setMotion(GaugeWidget::ImmediateMotion);
        widget.setValue(c.value);
        QAccessibleInterface* iface = accessibleOf(widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Description).toStdString(), c.description) << c.what;
        EXPECT_EQ(iface->text(QAccessible::Value), QString::number(c.value)) << c.what;
    }
}

TEST_F(GaugeAccessibleTest, EnteringAWarningZoneIsAnnouncedOnceWhileTheNeedleDithers)
{
    // Offscreen no assistive technology listens, so the test counts what the widget would tell it;
    // the end-to-end test hears the event over AT-SPI.
    GaugeWidget widget;
    ASSERT_TRUE(widget.load(zonedLook()));
    gaugectl::GaugeWidgetPrivate& d = gaugectl::GaugeWidgetPrivate::get(widget);
    int64_t now = 0;
    d.model.zones().setClock([&] { return now; });
    int before = d.announcementCount();
    const auto announced = [&] { return d.announcementCount() - std::exchange(before, d.announcementCount()); };
    // Up into the warning zone and across its edge to and fro, a second apart.
    const double values[] = { 50, 65, 59, 61, 59, 61, 70, 75 };
    std::vector<QString> heard;
    for (const double value : values) {
        now += 1000;
        widget.setValue(value);
        if (announced())
            heard.push_back(accessibleOf(widget)->text(QAccessible::Description));
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard.front().startsWith(QStringLiteral("Needle1 at 65, warning zone;"))) << heard.front().toStdString();
    // On into the critical zone: announced at once, being a zone not yet entered.
    now += 100;
    widget.setValue(95);
    EXPECT_EQ(announced(), 1);
    // The warning zone once more, 10 s after it was announced.
    now += gaugectl::ZoneWatch::kRepeatAfterMs;
    widget.setValue(65);
    EXPECT_EQ(announced(), 1);
    // A stream's look has no zones: nothing to announce.
    ASSERT_TRUE(widget.load(gaugectl::format::writeGaugeState(panelState(1004))));
    for (int i = 0; i < 10; ++i)
        widget.setValue(10.0 * i);
    EXPECT_EQ(announced(), 0);
}

} // namespace
