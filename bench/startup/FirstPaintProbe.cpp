// The start-up benchmarks' first-paint probe, a library preloaded into the program measured
// (LD_PRELOAD), so that neither the program nor its environment carries it. It hooks every
// QCoreApplication as it is constructed; with VORANDEL_REPORT_FIRST_PAINT set, the first paint of
// a top-level window is reported on standard output as "first-paint", and with the value "quit"
// the window is then asked to close, as its close button would.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintProbe final : public QObject {
public:
    FirstPaintProbe(bool quit, QObject* parent) : QObject(parent), m_quit(quit) { }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_done || e->type() != QEvent::Paint || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        m_done = true;
        auto* window = static_cast<QWidget*>(watched);
        // Reported once the paint and its children's are through.
        QTimer::singleShot(0, this, [this, window] {
            (void)std::fputs("first-paint\n", stdout);
            (void)std::fflush(stdout);
            if (m_quit)
                window->close();
        });
        return false;
    }

private:
    bool m_quit;
    bool m_done = false;
};

void installProbe()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application && qEnvironmentVariableIsSet("VORANDEL_REPORT_FIRST_PAINT"))
        application->installEventFilter(
            new FirstPaintProbe(qgetenv("VORANDEL_REPORT_FIRST_PAINT") == "quit", application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
