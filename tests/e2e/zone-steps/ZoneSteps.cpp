// Shows one gauge and, once FILE exists, sends its first needle through the values given, one
// every INTERVAL milliseconds, then stays open: a driver for the end-to-end check of what a screen
// reader hears as a needle enters a zone.
//
//   zone-steps LOOK START-FILE INTERVAL VALUE...

#include <gaugectl/core/GaugeWidget.h>

#include <QApplication>
#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zone-steps"));   // as the accessibility bus names it
    if (argc < 5) {
        (void)std::fprintf(stderr, "usage: zone-steps LOOK START-FILE INTERVAL VALUE...\n");
        return 2;
    }
    gaugectl::GaugeWidget gauge;
    gauge.setLook(QString::fromLocal8Bit(argv[1]));
    if (!gauge.isLoaded()) {
        (void)std::fprintf(stderr, "zone-steps: %s\n", qUtf8Printable(gauge.error()));
        return 1;
    }
    const QString startFile = QString::fromLocal8Bit(argv[2]);
    const int interval = QString::fromLocal8Bit(argv[3]).toInt();
    std::vector<double> values;
    for (int i = 4; i < argc; ++i)
        values.push_back(QString::fromLocal8Bit(argv[i]).toDouble());

    gauge.setAccessibleName(QStringLiteral("Tachometer"));
    gauge.setFocusPolicy(Qt::StrongFocus);
    gauge.setWindowTitle(QStringLiteral("zone-steps"));
    gauge.resize(264, 254);
    gauge.show();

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
        gauge.setValue(values[next++]);
    });
    step.start(50);
    return app.exec();
}
