/*
 * Supplies the tests with gauges, offscreen renders and pixel checks. A state starts from a
 * numbered test look, may be given a second needle or stripped of elements, and goes through a
 * renderer into a transparent image, which a test then probes at a point or compares with another.
 * The application object has to be made before the first render.
 */
#include "TestSupport.h"

#include "TestLooks.h"

#include "gaugectl/format/GaugeStream.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace gaugetest {

void ensureApplication()
{
    if (QApplication::instance())
        return;
    // QApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static; locals would dangle once this function returned.
    static int argc = 1;
    static char name[] = "gaugecore_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);   // lives for the whole test run
}

gaugectl::format::GaugeState panelState(int controlId)
{
    return gaugetest::testLook(controlId - 1000);
}

QImage renderImage(const QSizeF& size, double dpr, const std::function<void(QPainter&)>& paint)
{
    // The pixel size is rounded: 132 by 127 at ratio 1.5 gives 198 by 191. As the ratio is set
    // before the painter starts, paint works in logical units.
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

QImage renderGauge(const gaugectl::format::GaugeState& state, const QSizeF& size, double dpr, double value)
{
    const gaugectl::GaugeRenderer renderer(state);
    return renderImage(size, dpr, [&](QPainter& p) { renderer.paint(p, size, value); });
}

gaugectl::format::GaugeState twoNeedleState()
{
    using namespace gaugectl::format;
    GaugeState state = panelState(1000);
    const auto first = std::find_if(state.elements.begin(), state.elements.end(), [](const Element& e) { return e.kind == kKindNeedle; });
    // Look 1000 must hold a needle, since the search result is dereferenced here. What isn't
    // changed below stays as in the first needle.
    Element second = *first;
    second.instanceName = "Needle2";
    auto& needle = std::get<PointerPayload>(second.payload);
    needle.fill.type = 0;
    needle.fill.color1 = needle.fill.color2 = 0xFFFF0000;
    needle.outline.color = 0;
    needle.castsShadow = 0;
    needle.length *= 0.8;
    needle.tipLength *= 0.8;
    state.elements.insert(first + 1, std::move(second));
    sealGaugeState(state);
    return state;
}

QPointF needleProbe(const gaugectl::format::GaugeState& state, const QSizeF& size, double value, double radius)
{
    const gaugectl::GaugeGeometry g = gaugectl::GaugeRenderer(state).geometry(size);
    return g.pointAt(g.angleOf(g.clampToScale(value)), radius);
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

double differingFraction(const QImage& a, const QImage& b, int threshold)
{
    if (a.size() != b.size())
        return 1.0;
    // One format lets the rows be read as QRgb, and premultiplied channels make fully transparent
    // pixels equal whatever colour they had.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    long differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            // Strictly greater: at threshold 8 a difference of 8 is tolerated and 9 counts.
            differing += d > threshold;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(x.width()) * x.height());
}

gaugectl::format::GaugeState stripped(gaugectl::format::GaugeState state, const std::function<bool(const gaugectl::format::Element&)>& keep)
{
    std::erase_if(state.elements, [&](const gaugectl::format::Element& e) {
        return e.kind != gaugectl::format::kKindLayer && e.kind != gaugectl::format::kKindRoot && !keep(e);
    });
    return state;
}

} // namespace gaugetest
