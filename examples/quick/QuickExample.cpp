// gauge-quick-example [LOOK]: gauges as Qt Quick items, their needles on a slider. With LOOK (a gauge
// state stream file) it shows that look alone.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QStringList>
#include <QtQml/qqmlextensionplugin.h>

#ifdef GAUGE_QUICK_STATIC_PLUGIN
Q_IMPORT_QML_PLUGIN(VorandelGaugePlugin)
#else
#include "gaugectl/quick/GaugeItem.h"
#endif

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
#ifndef GAUGE_QUICK_STATIC_PLUGIN
    // The shared library registers the module as it loads. Naming the item's type keeps the library
    // linked, which the program's own code would not otherwise call; the QML engine then finds the
    // module without looking for its qmldir and plugin.
    qRegisterMetaType<gaugectl::GaugeItem*>();
#endif
    QQmlApplicationEngine engine;
    const QStringList looks = argc > 1 ? QStringList{QString::fromLocal8Bit(argv[1])}
                                       : QStringList{QStringLiteral(":/looks/gauge-1000.stream"),
                                                     QStringLiteral(":/looks/gauge-1007.stream"),
                                                     QStringLiteral(":/looks/gauge-1021.stream")};
    engine.setInitialProperties({{QStringLiteral("looks"), looks}});
    engine.load(QUrl(QStringLiteral("qrc:/GaugeQuickExample/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
