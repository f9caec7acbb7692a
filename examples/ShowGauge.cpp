// Shows one gauge from a gauge state stream file, its needle at a value.
//
//   show-gauge FILE [VALUE]

#include <gaugectl/core/GaugeWidget.h>

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: show-gauge FILE [VALUE]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "show-gauge: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray stream = file.readAll();

    gaugectl::GaugeWidget gauge;
    std::string error;
    if (!gauge.load({ reinterpret_cast<const uint8_t*>(stream.constData()), static_cast<size_t>(stream.size()) }, &error)) {
        std::fprintf(stderr, "show-gauge: %s\n", error.c_str());
        return 1;
    }
    gauge.setNeedleValue("Needle1", argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 50.0);
    gauge.show();
    return app.exec();
}
