// What moving needles cost against jumping ones, in one run: a window of twenty-four gauges of the
// panel's looks fed the same walk of values every 100 ms, first jumping to each value (as the
// panel does), then following it as damped needles drawn at the animation clock's 60 frames a
// second. Prints the process's CPU time a second of each and their ratio, the frames the moving
// needles were drawn at, and how often the GUI thread woke while every needle was at rest.
//
//   QT_QPA_PLATFORM=offscreen bench/gauge_motion_bench [seconds per phase]

#include "gaugectl/core/GaugeWidget.h"
#include "res/looks/PanelLooks.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs the event loop for ms; a timer of its own ends it.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

struct Phase {
    double cpuPerSecond = 0;
    double framesPerSecond = 0;
};

// Feeds every gauge the panel's walk every 100 ms for seconds; CPU time and gauge 0's paints.
Phase measure(std::vector<gaugectl::GaugeWidget*>& gauges, int seconds)
{
    std::vector<double> values(gauges.size());
    std::vector<double> steps(gauges.size(), 1.5);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i * 4 % 98);
    QTimer walk;
    walk.setTimerType(Qt::PreciseTimer);
    QObject::connect(&walk, &QTimer::timeout, [&] {
        for (size_t i = 0; i < gauges.size(); ++i) {
            values[i] += steps[i];
            if (values[i] > 98 || values[i] < 0) {
                steps[i] = -steps[i];
                values[i] += 2 * steps[i];
            }
            gauges[i]->setValue(values[i]);
        }
    });
    PaintCounter paints;
    gauges.front()->installEventFilter(&paints);
    walk.start(100);
    runFor(500);   // into its stride
    paints.count = 0;
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double spent = cpuSeconds() - cpu;
    const double took = static_cast<double>(wall.elapsed()) / 1000;
    walk.stop();
    gauges.front()->removeEventFilter(&paints);
    return { spent / took, paints.count / took };
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, static_cast<int>(std::strtol(argv[1], nullptr, 10))) : 5;

    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(0);
    std::vector<gaugectl::GaugeWidget*> gauges;
    for (int i = 0; i < res::looks::kPanelGaugeCount; ++i) {
        auto* gauge = new gaugectl::GaugeWidget(&window);
        gauge->load(res::looks::panelGaugeState(i));
        gauge->setFixedSize(132, 127);
        grid->addWidget(gauge, i / 6, i % 6);
        gauges.push_back(gauge);
    }
    window.show();
    runFor(500);

    const Phase jumping = measure(gauges, seconds);
    for (gaugectl::GaugeWidget* gauge : gauges) {
        gauge->setMotion(gaugectl::GaugeWidget::DampedMotion);
        gauge->setMotionTime(100);
    }
    const Phase moving = measure(gauges, seconds);

    // Every needle comes to rest (ten time constants, and then some), and the GUI thread should
    // then sleep until something happens.
    runFor(2000);
    int wakeUps = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    const double restCpu = cpuSeconds();
    runFor(seconds * 2000);
    const double restSpent = cpuSeconds() - restCpu;

    std::printf("24 gauges jumping at 10 Hz:            %7.1f ms CPU a second, %5.1f frames a second\n",
                jumping.cpuPerSecond * 1000, jumping.framesPerSecond);
    std::printf("24 gauges damped, drawn by the clock:  %7.1f ms CPU a second, %5.1f frames a second\n",
                moving.cpuPerSecond * 1000, moving.framesPerSecond);
    std::printf("moving / jumping CPU:                  %7.2f\n", moving.cpuPerSecond / jumping.cpuPerSecond);
    std::printf("at rest for %d s:                      %7d wake-ups of the GUI thread (one is the timer ending the "
                "wait), %.1f ms CPU\n", seconds * 2, wakeUps, restSpent * 1000);
    return 0;
}
