#pragma once

// Shared by the tests of zones on the widget and the item: the two-needle test look with range
// bands that carry zones, on a scale of 0 to 100.

#include "TestSupport.h"

#include "gaugectl/core/LookJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace gaugetest {

// A range band with a zone: the values it covers and the zone's members.
struct ZoneBand {
    double first;
    double span;
    QJsonValue zone;   // the band's zone member, as a look writes it
};

inline QJsonObject zone(const char* name, const char* severity)
{
    return QJsonObject { { "name", name }, { "severity", severity } };
}

// The zones most tests use: cruise (normal) 0 to 60, warning 60 to 80, redline (critical) 80 to
// 100, and a second warning zone, amber, over 75 to 85.
inline std::vector<ZoneBand> usualZones()
{
    return { { 0, 60, zone("cruise", "normal") }, { 60, 20, zone("warning", "warning") },
             { 80, 20, zone("redline", "critical") }, { 75, 10, zone("amber", "warning") } };
}

// state (by default twoNeedleState()) as JSON with a range band for each of bands after its own range, in that
// order, and labels members added to its labels.
inline QByteArray zonedLook(const std::vector<ZoneBand>& bands = usualZones(), const QJsonObject& labels = {},
                            const gaugectl::format::GaugeState& state = twoNeedleState())
{
    QJsonObject look = QJsonDocument::fromJson(gaugectl::gaugeStateToJson(state)).object();
    QJsonArray elements = look.value("elements").toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QJsonObject element = elements.at(i).toObject();
        if (element.contains("labels")) {
            QJsonObject members = element.value("labels").toObject();
            for (auto it = labels.begin(); it != labels.end(); ++it)
                members.insert(it.key(), it.value());
            element.insert("labels", members);
            elements[i] = element;
        }
    }
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonObject range = elements.at(i).toObject();
        if (!range.contains("range"))
            continue;
        for (size_t b = 0; b < bands.size(); ++b) {
            QJsonObject element = range;
            QJsonObject band = range.value("range").toObject();
            band.insert("firstValue", bands[b].first);
            band.insert("valueSpan", bands[b].span);
            band.insert("zone", bands[b].zone);
            element.insert("instanceName", QStringLiteral("Zone%1").arg(b + 1));
            element.insert("range", band);
            elements.insert(i + 1 + qsizetype(b), element);
        }
        break;
    }
    look.insert("elements", elements);
    return QJsonDocument(look).toJson();
}

} // namespace gaugetest
