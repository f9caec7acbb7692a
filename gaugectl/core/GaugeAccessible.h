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

    // The name is the widget's accessible name, or "Gauge" where it has none; the value text is the
    // value of the `value` needle, and the description says it with the scale ("42 on a scale of 0
    // to 100"), or, for a look of several needles, each needle's ("Needle1 at 42, Needle2 at 60,
    // on a scale of 0 to 100"). Where the look's labels write values with a text of their own, the
    // description writes them so too ("72 rpm x100"), with the decimals the value needs rather than
    // rounded to the labels' own; where a needle stands in a zone, it says
    // which ("72 rpm x100, warning zone, on a scale of ...", needles then parted by semicolons).
    // Both are empty while no look is shown.
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    // No actions: a gauge can be focused, but that is a state, not a command.
    QStringList actionNames() const override;

private:
    const GaugeWidget* gauge() const;
};

} // namespace gaugectl
