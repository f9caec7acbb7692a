#pragma once

// What assistive technology sees of a gauge: a read-only dial, named by the widget's accessible name,
// whose value text and description report the value last sent to the needle and the loaded state's
// scale. A gauge shows a value and takes none from the user, so it offers no value interface: Qt's
// bridges turn one into Increase and Decrease actions, which a gauge could not carry out.

#include <QAccessibleWidget>

namespace gaugectl {

class GaugeWidget;

class GaugeAccessible : public QAccessibleWidget {
public:
    explicit GaugeAccessible(GaugeWidget* gauge);

    // Makes Qt build a GaugeAccessible for every GaugeWidget. Safe to call more than once.
    static void installFactory();

    // The name is the widget's accessible name, or "Gauge" where it has none; the value text and
    // the description are the gauge's, as accessibleValue() and accessibleDescription() write them
    // for every view of a gauge (empty while no look is shown).
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    // No actions: a gauge can be focused, but that is a state, not a command.
    QStringList actionNames() const override;

private:
    const GaugeWidget* gauge() const;
};

} // namespace gaugectl
