// make-icon: draws the application icon with the gauge renderer and writes it as an icon file
// (48, 32, 24 and 16 pixels at 4, 8 and 32 bits per pixel, and 256 pixels as PNG) and as PNGs of
// any further sizes, for the desktop's icon theme.
//
//   make-icon OUT.ico [SIZE=OUT.png ...]

#include "IconArt.h"
#include "IconEncoder.h"

#include <QFile>
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBitmapSizes[] = { 48, 32, 24, 16 };
constexpr int kBitmapDepths[] = { 4, 8, 32 };
constexpr int kPngSize = 256;

bool writeFile(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto size = static_cast<qint64>(bytes.size());
    return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

int fail(const QString& message)
{
    (void)std::fprintf(stderr, "make-icon: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs a GUI application; the build has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return fail(QStringLiteral("usage: make-icon OUT.ico [SIZE=OUT.png ...]"));

    // Images of one depth stand together, largest first; the PNG comes last.
    std::vector<res::tools::IconFileImage> images;
    for (int depth : kBitmapDepths) {
        for (int size : kBitmapSizes)
            images.push_back({ size, size, depth, res::tools::encodeIconBitmap(res::tools::renderIcon(size), depth) });
    }
    images.push_back({ kPngSize, kPngSize, 32, res::tools::encodePng(res::tools::renderIcon(kPngSize)) });
    if (!writeFile(args.front(), res::tools::writeIconFile(images)))
        return fail(QStringLiteral("cannot write %1").arg(args.front()));

    for (const QString& request : args.mid(1)) {
        const qsizetype equals = request.indexOf(QLatin1Char('='));
        bool ok = false;
        const int size = equals > 0 ? request.left(equals).toInt(&ok) : 0;
        if (!ok || size < 1 || size > 1024)
            return fail(QStringLiteral("not SIZE=OUT.png: %1").arg(request));
        const QString path = request.mid(equals + 1);
        if (!writeFile(path, res::tools::encodePng(res::tools::renderIcon(size))))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}
