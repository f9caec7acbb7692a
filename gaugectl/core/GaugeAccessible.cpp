#include "gaugectl/core/GaugeAccessible.h"

#include "gaugectl/core/AccessibleText.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"

namespace gaugectl {

namespace {

// Qt asks under each class name of the object's meta-object chain in turn; the factory looks at the
// object instead, so that subclasses of GaugeWidget, whatever their class names, are gauges too.
QAccessibleInterface* createGaugeAccessible(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* gauge = dynamic_cast<GaugeWidget*>(object))
        return new GaugeAccessible(gauge);
    return nullptr;
}

} // namespace

GaugeAccessible::GaugeAccessible(GaugeWidget* gauge)
    : QAccessibleWidget(gauge, QAccessible::Dial)
{
}

void GaugeAccessible::installFactory()
{
    // Qt asks the factories installed last first, so this one comes before the generic widget's.
    static const bool installed = (QAccessible::installFactory(&createGaugeAccessible), true);
    (void)installed;
}

const GaugeWidget* GaugeAccessible::gauge() const
{
    return static_cast<const GaugeWidget*>(widget());
}

QString GaugeAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? QStringLiteral("Gauge") : name;
    }
    case QAccessible::Value:
        return accessibleValue(GaugeWidgetPrivate::get(*gauge()).model);
    case QAccessible::Description:
        return accessibleDescription(GaugeWidgetPrivate::get(*gauge()).model);
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State GaugeAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

QStringList GaugeAccessible::actionNames() const
{
    return {};
}

} // namespace gaugectl
