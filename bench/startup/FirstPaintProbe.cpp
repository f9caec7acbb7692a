// The start-up benchmarks' first-paint probe, a library preloaded into the program measured
// (LD_PRELOAD), so that neither the program nor its environment carries it. It hooks every
// QCoreApplication as it is constructed; with VORANDEL_REPORT_FIRST_PAINT set, the first paint of
// a top-level window is reported on standard output as "first-paint", and with the value "quit"
// the window is then asked to close, as its close button would.
//
// Under callgrind it also marks what the instruction benchmark counts: with VORANDEL_CALLGRIND_TICKS
// set to N, the counts are dumped at the first paint ("first-paint"), zeroed, and dumped again
// ("ticks") after the next N timer events of the program's own timers, before the window is asked to
// close; with VORANDEL_CALLGRIND_WARMUP_TICKS set to W, the counts are zeroed again after the first
// W of them, so that the N measured are the steady state. VORANDEL_CALLGRIND_STAND_IN_TICK gives a program without a timer of its own (the minimal
// dialog) a 100 ms timer that does nothing, so that both sit through the same number of wake-ups.
// While ticks are counted, the calendar the C library's time() reads stands still at a fixed second
// and moves on a second every ten ticks: the panel's walk draws its targets from that clock, and
// so every run, of whichever build, takes the same walk and its counts compare.

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#define CALLGRIND_ZERO_STATS
#endif

namespace {

// Where the steady calendar starts: 2027-01-15 08:00 UTC, any fixed second would do.
constexpr time_t kSteadyCalendar = 1800000000;
std::atomic<bool> g_steadyCalendar{false};
std::atomic<long> g_ticksCounted{0};   // the program's timer events since its first paint

class FirstPaintProbe final : public QObject {
public:
    FirstPaintProbe(bool quit, int ticks, int warmUp, QObject* parent)
        : QObject(parent), m_quit(quit), m_ticks(ticks), m_warmUp(warmUp) { }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_window && e->type() == QEvent::Timer && m_ticks > 0) {
            countTick();
            return false;
        }
        if (m_window || e->type() != QEvent::Paint || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        m_window = static_cast<QWidget*>(watched);
        // Reported once the paint and its children's are through.
        QTimer::singleShot(0, this, [this] {
            (void)std::fputs("first-paint\n", stdout);
            (void)std::fflush(stdout);
            if (m_ticks > 0) {
                CALLGRIND_DUMP_STATS_AT("first-paint");
                CALLGRIND_ZERO_STATS;
                if (qEnvironmentVariableIsSet("VORANDEL_CALLGRIND_STAND_IN_TICK"))
                    m_standIn.start(100, &m_idle);
            } else if (m_quit) {
                m_window->close();
            }
        });
        return false;
    }

private:
    void countTick()
    {
        const long counted = ++g_ticksCounted;
        if (counted == m_warmUp)
            CALLGRIND_ZERO_STATS;
        if (counted != m_warmUp + m_ticks)
            return;
        CALLGRIND_DUMP_STATS_AT("ticks");
        m_standIn.stop();
        if (m_quit)
            QTimer::singleShot(0, m_window, &QWidget::close);
    }

    bool m_quit;
    int m_ticks;
    int m_warmUp;
    QWidget* m_window = nullptr;
    QObject m_idle;            // receives the stand-in tick's timer events, and ignores them
    QBasicTimer m_standIn;
};

void installProbe()
{
    g_steadyCalendar = qEnvironmentVariableIntValue("VORANDEL_CALLGRIND_TICKS") > 0;
    QCoreApplication* application = QCoreApplication::instance();
    if (application && qEnvironmentVariableIsSet("VORANDEL_REPORT_FIRST_PAINT"))
        application->installEventFilter(new FirstPaintProbe(qgetenv("VORANDEL_REPORT_FIRST_PAINT") == "quit",
                                                            qEnvironmentVariableIntValue("VORANDEL_CALLGRIND_TICKS"),
                                                            qEnvironmentVariableIntValue("VORANDEL_CALLGRIND_WARMUP_TICKS"),
                                                            application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

// Stands in for the C library's time() in the program measured, the probe being loaded first.
extern "C" time_t time(time_t* out)
{
    time_t now = 0;
    if (g_steadyCalendar) {
        now = kSteadyCalendar + static_cast<time_t>(g_ticksCounted / 10);
    } else {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        now = t.tv_sec;
    }
    if (out)
        *out = now;
    return now;
}
