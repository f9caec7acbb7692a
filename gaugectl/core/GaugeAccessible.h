#pragma once

// What assistive technology sees of a gauge: a dial, named by the widget's accessible name, whose
// value interface reports the value last sent to the needle on the loaded state's scale. The
// value is read-only: a gauge shows a value, it does not take one from the user.

#include <QAccessibleWidget>

namespace gaugectl {

class GaugeWidget;

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(GaugeWidget* gauge);

    // Makes Qt build a GaugeAccessible for every GaugeWidget. Safe to call more than once.
    static void installFactory();

    // The name is the widget's accessible name, or "Gauge" where it has none; the value text is
    // the value last sent.
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Invalid while nothing is loaded. The current value is the one last sent, which may lie
    // beyond the scale that the needle stops at.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    // A hundredth of the scale, as read-only progress displays report.
    QVariant minimumStepSize() const override;

private:
    const GaugeWidget* gauge() const;
};

} // namespace gaugectl
