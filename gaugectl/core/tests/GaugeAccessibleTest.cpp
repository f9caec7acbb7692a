#include "TestSupport.h"

#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/format/GaugeStream.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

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

} // namespace
