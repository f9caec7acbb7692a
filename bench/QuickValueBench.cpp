// The cost of one value change of a gauge, redrawn as a frame would redraw it, at device pixel
// ratios 1 and 2:
//   Widget   GaugeWidget takes the value and repaints the rectangle its needle leaves and enters
//            over the parent's background, from its cached images;
//   Item     GaugeItem takes the value and its offscreen scene renders one frame with Qt Quick's
//            software back end: polish, synchronise (the needle's matrices) and the renderer's
//            repaint of what changed, into the same image each time.
// Both draw one gauge of the panel's size from the panel's first look. The ratios Item/Widget are
// printed at the end of the run, from the same run's figures.

#include "OffscreenScene.h"
#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/format/GaugeStream.h"
#include "gaugectl/quick/GaugeItem.h"
#include "res/looks/PanelLooks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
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

const gaugefmt::GaugeState& look()
{
    static const gaugefmt::GaugeState state = looks::panelGaugeState(0);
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
    const int builds = w.cacheBuildCount();
    Walk walk;
    for (auto _ : state) {
        const double value = walk.next();
        const QRect dirty = w.needleRect(w.needleValue()).united(w.needleRect(value));
        w.setNeedleValue("Needle1", value);
        QPainter painter(&image);
        // What the window system does with the update: the parent's background, then the gauge.
        painter.fillRect(dirty, kBackground);
        w.paintGauge(painter, dirty);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (w.cacheBuildCount() != builds)
        state.SkipWithError("the widget's images were drawn again during the value changes");
}

void item(benchmark::State& state, double dpr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gauge.stream"));
    QFile file(path);
    const std::vector<uint8_t> stream = gaugefmt::writeGaugeState(look());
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
    const int draws = gauge->imageDrawCount();
    const int uploads = gauge->textureUploadCount();
    Walk walk;
    for (auto _ : state) {
        gauge->setValue(walk.next());
        benchmark::DoNotOptimize(scene.render().constBits());
    }
    if (!gauge->isLoaded() || gauge->imageDrawCount() != draws || gauge->textureUploadCount() != uploads)
        state.SkipWithError("the item's images or textures were made again during the value changes");
}

void BM_Widget(benchmark::State& state) { widget(state, 1); }
void BM_Item(benchmark::State& state) { item(state, 1); }
void BM_WidgetDpr2(benchmark::State& state) { widget(state, 2); }
void BM_ItemDpr2(benchmark::State& state) { item(state, 2); }

// CPU time is the whole process's, so that work Qt hands to its thread pool is counted.
BENCHMARK(BM_Widget)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Item)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_WidgetDpr2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ItemDpr2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Prints, after the run, item/widget from each benchmark's time per iteration: real (wall clock)
// time, and process CPU time, which a busy machine disturbs less.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    void printRatios() const
    {
        std::printf("\nratios from this run, item/widget: one value change and its frame\n");
        for (const auto& [suffix, label] : {std::pair{"", "DPR 1"}, std::pair{"Dpr2", "DPR 2"}}) {
            const auto w = m_times.find(std::string("BM_Widget") + suffix);
            const auto i = m_times.find(std::string("BM_Item") + suffix);
            if (w == m_times.end() || i == m_times.end() || w->second.real <= 0 || w->second.cpu <= 0) {
                std::printf("  %s: n/a\n", label);
                continue;
            }
            std::printf("  %s: real %.2f   cpu %.2f\n", label, i->second.real / w->second.real, i->second.cpu / w->second.cpu);
        }
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
