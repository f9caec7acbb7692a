// gauge-scene SCENE.qml LOOK: loads a QML scene whose root is a window holding a GaugeItem named
// "gauge", gives the item LOOK, grabs the window offscreen at two values and checks that the gauge
// was drawn: loaded, with no error, the item's area mostly painted over the window's colour, and
// the needle somewhere else at the other value. Exit 0 when it was, 1 with the reason when not.

#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>

#include <cstdio>

#ifdef GAUGE_SCENE_LINKS_ITEM
#include <gaugectl/quick/GaugeItem.h>
#endif

namespace {

int fail(const QString& why)
{
    qCritical().noquote() << "gauge-scene:" << why;
    return 1;
}

// The share of the item's pixels in the image that are not the window's colour.
double paintedShare(const QImage& image, const QRect& area, QRgb background)
{
    int painted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            painted += image.pixel(x, y) != background ? 1 : 0;
    return double(painted) / (area.width() * area.height());
}

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: gauge-scene SCENE.qml LOOK"));
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("look"), QString::fromLocal8Bit(argv[2])}});
    engine.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (engine.rootObjects().isEmpty())
        return fail(QStringLiteral("the scene did not load"));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window)
        return fail(QStringLiteral("the scene is not a window"));
    auto* gauge = window->findChild<QQuickItem*>(QStringLiteral("gauge"));
    if (!gauge)
        return fail(QStringLiteral("the scene has no item named gauge"));
#ifdef GAUGE_SCENE_LINKS_ITEM
    const auto* item = qobject_cast<gaugectl::GaugeItem*>(gauge);
    if (!item)
        return fail(QStringLiteral("the item named gauge is not a gaugectl::GaugeItem"));
    if (!item->isLoaded())
        return fail(QStringLiteral("the look did not load: ") + item->error());
#endif
    if (!gauge->property("loaded").toBool() || !gauge->property("error").toString().isEmpty())
        return fail(QStringLiteral("the look did not load: ") + gauge->property("error").toString());

    const QRgb background = window->color().rgb();
    const QRect area = gauge->mapRectToScene(gauge->boundingRect()).toAlignedRect() & QRect(QPoint(), window->size());
    if (area.width() < 32 || area.height() < 32)
        return fail(QStringLiteral("the item is too small to judge"));
    gauge->setProperty("value", 20.0);
    const QImage low = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    gauge->setProperty("value", 80.0);
    const QImage high = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    if (low.isNull() || high.isNull())
        return fail(QStringLiteral("the window could not be grabbed"));
    const double share = paintedShare(low, area, background);
    std::printf("gauge-scene: %.0f%% of the item painted\n", share * 100);
    if (share < 0.3)
        return fail(QStringLiteral("the gauge was not drawn"));
    if (low == high)
        return fail(QStringLiteral("the needle did not move with the value"));
    return 0;
}
