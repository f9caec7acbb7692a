// Shows one gauge from a look file, a gauge state stream or its JSON form, its needle at a value.
//
//   show-gauge FILE [VALUE]
//   show-gauge --version

#include <gaugectl/core/GaugeVersion.h>
#include <gaugectl/core/GaugeWidget.h>

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        // The headers' version, and that of the library loaded, which may be newer.
        std::printf("show-gauge: built with %s, running %s\n", VORANDEL_GAUGE_VERSION_STR, gaugectl::version());
        return 0;
    }
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: show-gauge FILE [VALUE]\n");
        return 2;
    }

    gaugectl::GaugeWidget gauge;
    gauge.setLook(QString::fromLocal8Bit(argv[1]));
    if (!gauge.isLoaded()) {
        // The error names the file, which rule it broke, and where.
        std::fprintf(stderr, "show-gauge: %s\n", qUtf8Printable(gauge.error()));
        return 1;
    }
    gauge.setValue(argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 50.0);   // the first needle
    gauge.setWindowTitle(QStringLiteral("show-gauge"));
    gauge.show();
    return app.exec();
}
