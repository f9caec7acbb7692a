// The baseline of the start-up benchmark: a minimal Qt dialog, started the way the program starts,
// that reports its first paint as the program does.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class Probe final : public QObject {
public:
    explicit Probe(bool quit) : m_quit(quit) { }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_done || e->type() != QEvent::Paint || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        m_done = true;
        auto* window = static_cast<QWidget*>(watched);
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

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("VORANDEL_REPORT_FIRST_PAINT"))
        application.installEventFilter(new Probe(qgetenv("VORANDEL_REPORT_FIRST_PAINT") == "quit"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Minimal dialog"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("A minimal Qt dialog.")));
    dialog.setFixedSize(822, 606);
    dialog.exec();
    return 0;
}
