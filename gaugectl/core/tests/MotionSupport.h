#pragma once

// Shared by the tests of moving needles on the widget and the item: an animation clock the test
// advances by hand, and the two-needle test look with JSON members added to its needles.

#include "TestSupport.h"

#include "gaugectl/core/LookJson.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace gaugetest {

// Qt's animation clock of this thread, advanced only by step(): installed while it lives.
class SteppedClock : public QAnimationDriver {
public:
    SteppedClock()
    {
        // Qt reads the time since the driver started.
        QObject::connect(this, &QAnimationDriver::started, this, [this] { m_ms = 0; });
        install();
    }
    ~SteppedClock() override { uninstall(); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    qint64 elapsed() const override { return m_ms; }

    // Lets animations started since the last step join the clock (Qt starts them from the event
    // loop), then advances it by ms.
    void step(int ms)
    {
        QCoreApplication::processEvents();
        m_ms += ms;
        advance();
    }

    // Lets Qt act on animations that stopped: it stops its clock a turn or two of the event loop
    // after the last one, and the test asks whether it did.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

private:
    qint64 m_ms = 0;
};

// twoNeedleState() as JSON, with members added to the needle objects by instance name.
inline QByteArray twoNeedleLook(const std::map<QString, QJsonObject>& members)
{
    QJsonObject look = QJsonDocument::fromJson(gaugectl::gaugeStateToJson(twoNeedleState())).object();
    QJsonArray elements = look.value("elements").toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QJsonObject element = elements.at(i).toObject();
        const auto found = members.find(element.value("instanceName").toString());
        if (found == members.end() || !element.contains("needle"))
            continue;
        QJsonObject needle = element.value("needle").toObject();
        for (auto it = found->second.begin(); it != found->second.end(); ++it)
            needle.insert(it.key(), it.value());
        element.insert("needle", needle);
        elements[i] = element;
    }
    look.insert("elements", elements);
    return QJsonDocument(look).toJson();
}

} // namespace gaugetest
