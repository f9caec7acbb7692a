// Shows one gauge and, once FILE exists, sends its first needle through the values given, one
// every INTERVAL milliseconds, then stays open: a driver for the end-to-end check of what a screen
// reader hears as a needle enters a zone. The gauge is a GaugeWidget named "Tachometer", or, with
// --quick, a GaugeItem in a QML window that says nothing of accessibility.
//
//   zone-steps [--quick] LOOK START-FILE INTERVAL VALUE...

#include <gaugectl/core/GaugeWidget.h>
#include <gaugectl/quick/GaugeItem.h>

#include <QApplication>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#ifdef GAUGE_QUICK_STATIC_PLUGIN
Q_IMPORT_QML_PLUGIN(VorandelGaugePlugin)
#endif

namespace {

// The window of the --quick gauge: a plain Qt Quick scene, as an application would write it.
const char kScene[] = R"(import QtQuick
import QtQuick.Window
import VorandelGauge

Window {
    title: "zone-steps"
    width: 264
    height: 254
    visible: true

    GaugeItem {
        objectName: "gauge"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
    }
}
)";

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zone-steps"));   // as the accessibility bus names it
    QStringList args = QApplication::arguments().mid(1);
    const bool quick = !args.isEmpty() && args.front() == QLatin1String("--quick");
    if (quick)
        args.pop_front();
    if (args.size() < 4) {
        (void)std::fprintf(stderr, "usage: zone-steps [--quick] LOOK START-FILE INTERVAL VALUE...\n");
        return 2;
    }
    const QString look = args.at(0);
    const QString startFile = args.at(1);
    const int interval = args.at(2).toInt();
    std::vector<double> values;
    for (qsizetype i = 3; i < args.size(); ++i)
        values.push_back(args.at(i).toDouble());

    std::unique_ptr<gaugectl::GaugeWidget> widget;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::function<void(double)> setValue;
    QString error;
    if (quick) {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->loadData(kScene);
        auto* item = engine->rootObjects().isEmpty() ? nullptr : engine->rootObjects().front()->findChild<gaugectl::GaugeItem*>(QStringLiteral("gauge"));
        if (!item) {
            (void)std::fprintf(stderr, "zone-steps: the scene did not load\n");
            return 1;
        }
        item->setLook(look);
        error = item->error();
        setValue = [item](double value) { item->setValue(value); };
    } else {
        widget = std::make_unique<gaugectl::GaugeWidget>();
        widget->setLook(look);
        error = widget->error();
        widget->setAccessibleName(QStringLiteral("Tachometer"));
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setWindowTitle(QStringLiteral("zone-steps"));
        widget->resize(264, 254);
        widget->show();
        setValue = [&widget](double value) { widget->setValue(value); };
    }
    if (!error.isEmpty()) {
        (void)std::fprintf(stderr, "zone-steps: %s\n", qUtf8Printable(error));
        return 1;
    }

    // Waits for the listener to say it listens, then steps through the values.
    size_t next = 0;
    QTimer step;
    step.callOnTimeout([&] {
        if (next == 0 && !QFileInfo::exists(startFile))
            return;
        if (next == values.size()) {
            step.stop();
            (void)std::printf("zone-steps: done\n");
            (void)std::fflush(stdout);
            return;
        }
        if (next == 0)
            step.setInterval(interval);
        setValue(values[next++]);
    });
    step.start(50);
    return app.exec();
}
