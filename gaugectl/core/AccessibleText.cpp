#include "gaugectl/core/AccessibleText.h"

#include "gaugectl/core/GaugeModel.h"
#include "gaugectl/core/GaugeRenderer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace gaugectl {

namespace {

// The most decimals a label writes, and so a value here.
constexpr int kMostDecimals = 6;

// As few decimals as write shown exactly, but not fewer than least: a reading is not rounded to
// the labels' steps (7250 rpm is not "7 rpm x1000").
int decimalsOf(double shown, int least)
{
    for (int decimals = least; decimals < kMostDecimals; ++decimals) {
        const double scaled = shown * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::abs(scaled)))
            return decimals;
    }
    return kMostDecimals;
}

// A value as the look's readout writes it, which carries the whole unit ("5230 rpm" where the
// labels show "5.23"); else as its labels write it ("72 rpm x100"), where they have a text of their
// own; else as a plain number, so that a stream's look reads as it always has.
QString valueText(const GaugeRenderer& shown, double value)
{
    const auto written = [value](const LabelText& text, int decimals) {
        const int least = std::clamp(decimals, 0, kMostDecimals);
        return text.format(value, std::isfinite(value) ? decimalsOf(value / text.divide, least) : least);
    };
    if (const std::optional<Readout>& readout = shown.extras().readout; readout && shown.readoutNeedle())
        return written(readout->text, readout->decimals);
    for (const LabelsLook& labels : shown.look().labels) {
        const LabelText& text = labels.text;
        const bool plain = text.prefix.isEmpty() && text.suffix.isEmpty() && text.divide == 1
            && text.locale == QLatin1String("C") && text.custom.empty();
        if (!plain)
            return written(text, static_cast<int>(labels.decimals));
    }
    return QString::number(value);
}

// "warning zone" for a zone named after its severity, "redline zone, critical" for another;
// a normal zone by its name alone.
QString zoneText(const BandZone& zone)
{
    const QString severity = QString::fromLatin1(BandZone::severityName(zone.severity));
    if (zone.name == severity || zone.severity == BandZone::Severity::Normal)
        return QStringLiteral("%1 zone").arg(zone.name);
    return QStringLiteral("%1 zone, %2").arg(zone.name, severity);
}

} // namespace

QString accessibleValue(const GaugeModel& model)
{
    return model.isLoaded() ? QString::number(model.value()) : QString();
}

QString accessibleDescription(const GaugeModel& model)
{
    const GaugeRenderer* shown = model.renderer().get();
    if (!shown)
        return QString();
    const GaugeLook& look = shown->look();
    const QString scale = QStringLiteral("on a scale of %1 to %2")
                              .arg(valueText(*shown, look.layer.minimum), valueText(*shown, look.layer.maximum));
    // A needle at its value, and in the zone it stands in where it stands in one.
    bool zoned = false;
    const auto reading = [&](size_t i, double at) {
        QString text = valueText(*shown, at);
        if (const BandZone* zone = model.zones().zoneOf(look.needles[i].instanceName)) {
            text += QStringLiteral(", ") + zoneText(*zone);
            zoned = true;
        }
        return text;
    };
    if (shown->needleCount() <= 1) {
        const QString value = shown->needleCount() == 1 ? reading(0, model.value()) : valueText(*shown, model.value());
        return QStringLiteral("%1%2 %3").arg(value, zoned ? QStringLiteral(",") : QString(), scale);
    }
    // Each needle by its instance name, at its own value; a marker at the extreme it holds.
    QStringList needles;
    for (size_t i = 0; i < shown->needleCount(); ++i) {
        const PointerLook& needle = look.needles[i];
        const double at = needle.follows ? model.animator().displayed(i) : model.valueAt(i);
        needles << QStringLiteral("%1 at %2").arg(QString::fromStdString(needle.instanceName), reading(i, at));
    }
    // Where a needle's reading has commas of its own, semicolons keep the needles apart.
    const QString separator = zoned ? QStringLiteral("; ") : QStringLiteral(", ");
    return needles.join(separator) + separator + scale;
}

} // namespace gaugectl
