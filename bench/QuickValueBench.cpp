// The cost of one value change of a gauge, redrawn as a frame would redraw it, at device pixel
// ratios 1 and 2:
//   widget   GaugeWidget takes the value and repaints the rectangle its needle leaves and enters
//            over the parent's background, from its cached images;
//   item     GaugeItem takes the value and its offscreen scene renders one frame with Qt Quick's
//            software back end: polish, synchronise (the needle's matrices) and the renderer's
//            repaint of what changed, into the same image each time.
// Both draw one gauge of the panel's size from the panel's first look. The ratios item/widget are
// printed at the end of the run, from the same run's figures.

#include "BenchRatios.h"
#include "OffscreenScene.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/format/GaugeStream.h"
#include "gaugectl/quick/GaugeItemPrivate.h"
#include "res/looks/PanelLooks.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const QSize kGaugeSize(132, 127);
const QColor kBackground(0xef, 0xef, 0xef);

// The needle's walk: steps of 1.5 from one end of the scale to the other and back.
class Walk {
public:
    double next()
    {
        m_phase = (m_phase + 1) % (2 * kSteps);
        return 1.5 * (m_phase < kSteps ? m_phase : 2 * kSteps - m_phase);
    }

private:
    static constexpr int kSteps = 66;
    int m_phase = 0;
};

const gaugectl::format::GaugeState& look()
{
    static const gaugectl::format::GaugeState state = res::looks::panelGaugeState(0);
    return state;
}

void widget(benchmark::State& state, double dpr)
{
    gaugectl::GaugeWidget w;
    w.load(look());
    w.resize(kGaugeSize);
    QImage image(kGaugeSize * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(kBackground);
    {
        QPainter painter(&image);
        w.paintGauge(painter, w.rect());
    }
    const int builds = gaugectl::GaugeWidgetPrivate::get(w).cacheBuildCount();
    Walk walk;
    for (auto _ : state) {
        const double value = walk.next();
        const QRect dirty = gaugectl::GaugeWidgetPrivate::get(w).needleRect(0, w.value()).united(gaugectl::GaugeWidgetPrivate::get(w).needleRect(0, value));
        w.setNeedleValue("Needle1", value);
        QPainter painter(&image);
        // What the window system does with the update: the parent's background, then the gauge.
        painter.fillRect(dirty, kBackground);
        w.paintGauge(painter, dirty);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (gaugectl::GaugeWidgetPrivate::get(w).cacheBuildCount() != builds)
        state.SkipWithError("the widget's images were drawn again during the value changes");
}

void item(benchmark::State& state, double dpr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gauge.stream"));
    QFile file(path);
    const std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(look());
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(stream.data()), static_cast<qint64>(stream.size())) != static_cast<qint64>(stream.size())) {
        state.SkipWithError("cannot write the look");
        return;
    }
    file.close();

    gaugetest::OffscreenScene scene(kGaugeSize, dpr, kBackground);
    auto* gauge = new gaugectl::GaugeItem(scene.root());
    gauge->setLook(path);
    gauge->setSize(QSizeF(kGaugeSize));
    scene.render();
    const int draws = gaugectl::GaugeItemPrivate::get(*gauge).imageDrawCount();
    const int uploads = gaugectl::GaugeItemPrivate::get(*gauge).textureUploadCount();
    Walk walk;
    for (auto _ : state) {
        gauge->setValue(walk.next());
        benchmark::DoNotOptimize(scene.render().constBits());
    }
    if (!gauge->isLoaded() || gaugectl::GaugeItemPrivate::get(*gauge).imageDrawCount() != draws || gaugectl::GaugeItemPrivate::get(*gauge).textureUploadCount() != uploads)
        state.SkipWithError("the item's images or textures were made again during the value changes");
}

// CPU time is the whole process's, so that work Qt hands to its thread pool is counted.
BENCHMARK_CAPTURE(widget, Dpr1, 1.0)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(item, Dpr1, 1.0)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(widget, Dpr2, 2.0)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(item, Dpr2, 2.0)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Item over widget, of real (wall clock) time and of process CPU time, which a busy machine
// disturbs less.
void printRatios(const benchsupport::RatioReporter& reporter)
{
    using Time = benchsupport::RatioReporter::Time;
    std::printf("\nratios from this run, item/widget: one value change and its frame\n");
    for (const char* dpr : {"Dpr1", "Dpr2"}) {
        const std::string item = std::string("item/") + dpr, widget = std::string("widget/") + dpr;
        std::printf("  %s: real %s   cpu %s\n", dpr, reporter.ratio(item, widget, Time::Real).c_str(),
                    reporter.ratio(item, widget, Time::Cpu).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithRatios(argc, argv, printRatios);
}
