// gauge-look-schema OUT: writes the JSON Schema of a look, made from the table of fields.

#include "gaugectl/core/LookJson.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: gauge-look-schema OUT\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray schema = gaugectl::lookJsonSchema();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(schema) != schema.size() || !file.flush()) {
        (void)std::fprintf(stderr, "gauge-look-schema: %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
