#include "gaugectl/core/GaugeAccessible.h"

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
        return gauge()->isLoaded() ? QString::number(gauge()->value()) : QString();
    case QAccessible::Description: {
        const GaugeWidgetPrivate& d = GaugeWidgetPrivate::get(*gauge());
        const GaugeRenderer* shown = d.renderer();
        if (!shown)
            return QString();
        const auto& layer = shown->look().layer;
        const QString scale = QStringLiteral("on a scale of %1 to %2").arg(QString::number(layer.minimum), QString::number(layer.maximum));
        if (shown->needleCount() <= 1)
            return QStringLiteral("%1 %2").arg(QString::number(gauge()->value()), scale);
        // Each needle by its instance name, at its own value; a marker at the extreme it holds.
        QStringList needles;
        for (size_t i = 0; i < shown->needleCount(); ++i) {
            const PointerLook& needle = shown->look().needles[i];
            const double at = needle.follows ? d.model.animator().displayed(i) : d.model.valueAt(i);
            needles << QStringLiteral("%1 at %2").arg(QString::fromStdString(needle.instanceName), QString::number(at));
        }
        return QStringLiteral("%1, %2").arg(needles.join(QStringLiteral(", ")), scale);
    }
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
