// The cost of drawing the panel's twenty-four gauges of 132 x 127 into one offscreen image:
//   Uncached   every gauge drawn whole by its renderer, as with no cache at all;
//   Tick       every gauge takes a new needle value and repaints what the needle sweeps, through
//              the widget's caches, as the panel's timer does;
//   Floor      every gauge's cached image blitted whole: no tick can cost less than drawing that;
// each at device pixel ratio 1 and 2. The ratios Uncached/Tick and Tick/Floor are printed at the
// end of the run, from the same run's figures.

#include "BenchRatios.h"
#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "res/looks/PanelLooks.h"
#include "gaugectl/format/GaugeStream.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 6, kRows = 4;
constexpr int kPitchX = 138, kPitchY = 126;
const QSize kGaugeSize(132, 127);
const QSize kPanelSize((kColumns - 1) * kPitchX + 132, (kRows - 1) * kPitchY + 127);
const QColor kPanelColour(0xef, 0xef, 0xef);

QPoint cellOrigin(int index)
{
    return QPoint((index % kColumns) * kPitchX, (index / kColumns) * kPitchY);
}

QImage panelImage(double dpr)
{
    QImage image(kPanelSize * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(kPanelColour);
    return image;
}

// The needle's walk: a fixed step toward the ends of the scale and back, like the panel's.
class Walk {
public:
    double next()
    {
        m_value += m_step;
        if (m_value > 98 || m_value < 0) {
            m_step = -m_step;
            m_value += 2 * m_step;
        }
        return m_value;
    }

private:
    double m_value = 0;
    double m_step = 1.5;
};

struct Panel {
    std::vector<std::unique_ptr<gaugectl::GaugeRenderer>> renderers;
    std::vector<std::unique_ptr<gaugectl::GaugeWidget>> widgets;

    Panel()
    {
        for (int i = 0; i < res::looks::kPanelGaugeCount; ++i) {
            const gaugectl::format::GaugeState state = res::looks::panelGaugeState(i);
            renderers.push_back(std::make_unique<gaugectl::GaugeRenderer>(state));
            auto widget = std::make_unique<gaugectl::GaugeWidget>();
            if (!widget->load(gaugectl::format::writeGaugeState(state)))
                std::abort();
            widget->resize(kGaugeSize);
            widgets.push_back(std::move(widget));
        }
    }

    int cacheBuilds() const
    {
        int builds = 0;
        for (const auto& w : widgets)
            builds += gaugectl::GaugeWidgetPrivate::get(*w).cacheBuildCount();
        return builds;
    }
};

Panel& panel()
{
    static Panel p;
    return p;
}

void uncached(benchmark::State& state, double dpr)
{
    Panel& p = panel();
    QImage image = panelImage(dpr);
    Walk walk;
    for (auto _ : state) {
        QPainter painter(&image);
        const double value = walk.next();
        for (int i = 0; i < res::looks::kPanelGaugeCount; ++i) {
            painter.save();
            painter.translate(cellOrigin(i));
            painter.fillRect(QRect(QPoint(0, 0), kGaugeSize), kPanelColour);
            p.renderers[i]->paint(painter, QSizeF(kGaugeSize), value);
            painter.restore();
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void tick(benchmark::State& state, double dpr)
{
    Panel& p = panel();
    QImage image = panelImage(dpr);
    {
        // The first paint builds the caches; ticks then reuse them.
        QPainter painter(&image);
        for (int i = 0; i < res::looks::kPanelGaugeCount; ++i) {
            painter.save();
            painter.translate(cellOrigin(i));
            p.widgets[i]->paintGauge(painter, p.widgets[i]->rect());
            painter.restore();
        }
    }
    const int builds = p.cacheBuilds();
    Walk walk;
    for (auto _ : state) {
        QPainter painter(&image);
        const double value = walk.next();
        for (int i = 0; i < res::looks::kPanelGaugeCount; ++i) {
            gaugectl::GaugeWidget& w = *p.widgets[i];
            const QRect dirty = gaugectl::GaugeWidgetPrivate::get(w).needleRect(0, w.value()).united(gaugectl::GaugeWidgetPrivate::get(w).needleRect(0, value));
            w.setNeedleValue("Needle1", value);
            painter.save();
            painter.translate(cellOrigin(i));
            // What the window system does with the update: the parent's background, then the gauge.
            painter.fillRect(dirty, kPanelColour);
            w.paintGauge(painter, dirty);
            painter.restore();
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (p.cacheBuilds() != builds)
        state.SkipWithError("a cache was rebuilt during the ticks");
}

void floor(benchmark::State& state, double dpr)
{
    Panel& p = panel();
    std::vector<QImage> cached;
    for (const auto& r : p.renderers) {
        QImage gauge(kGaugeSize * dpr, QImage::Format_ARGB32_Premultiplied);
        gauge.setDevicePixelRatio(dpr);
        gauge.fill(Qt::transparent);
        QPainter painter(&gauge);
        r->paint(painter, QSizeF(kGaugeSize), 50);
        cached.push_back(gauge);
    }
    QImage image = panelImage(dpr);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int i = 0; i < res::looks::kPanelGaugeCount; ++i)
            painter.drawImage(cellOrigin(i), cached[i]);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Uncached(benchmark::State& state) { uncached(state, 1); }
void BM_Tick(benchmark::State& state) { tick(state, 1); }
void BM_Floor(benchmark::State& state) { floor(state, 1); }
void BM_UncachedDpr2(benchmark::State& state) { uncached(state, 2); }
void BM_TickDpr2(benchmark::State& state) { tick(state, 2); }
void BM_FloorDpr2(benchmark::State& state) { floor(state, 2); }

// CPU time is the whole process's, so that work Qt hands to its thread pool is counted.
BENCHMARK(BM_Uncached)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_UncachedDpr2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TickDpr2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FloorDpr2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The ratios of real (wall clock) time, the goal's measure, and of process CPU time, which a busy
// machine disturbs less.
void printRatios(const benchsupport::RatioReporter& reporter)
{
    using Time = benchsupport::RatioReporter::Time;
    std::printf("\nratios from this run (goals: uncached/tick >= 7, tick/floor <= 6)\n");
    for (const Time time : {Time::Real, Time::Cpu}) {
        std::printf("  %s  DPR 1: uncached/tick %s   tick/floor %s   DPR 2: uncached/tick %s   tick/floor %s\n",
                    time == Time::Real ? "real" : "cpu ", reporter.ratio("BM_Uncached", "BM_Tick", time).c_str(),
                    reporter.ratio("BM_Tick", "BM_Floor", time).c_str(),
                    reporter.ratio("BM_UncachedDpr2", "BM_TickDpr2", time).c_str(),
                    reporter.ratio("BM_TickDpr2", "BM_FloorDpr2", time).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithRatios(argc, argv, printRatios);
}
