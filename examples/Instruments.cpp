// Three instruments in one window, each a sample look of the gauge library, driven by a simulated
// signal: a tachometer by an engine revving up and falling back to idle, a sound-level meter by a
// noisy room with the odd loud burst, and a fuel gauge by a tank slowly draining. The looks say how
// the needles move (damped), which of them hold a peak and which bands are zones; the program only
// sets values, and shows below the gauges the zone each instrument last entered (zoneChanged) with a
// button that lets the peak markers fall back (resetPeaks).
//
//   instruments [--looks DIR] [--grab FILE.png | --stills OUTDIR]
//
// DIR holds tachometer.json, sound-level.json and fuel.json (by default the installed samples).
// With --grab the window is saved to FILE.png after a few seconds of the simulation, and the
// program ends. With --stills each instrument is drawn once at its own size, its needle moved at
// once past a peak and back (tachometer 6400 then 5230 rpm, sound level 100 then 80 dB, fuel 38 %),
// into OUTDIR/NAME-xR.png, R the screen's device pixel ratio (QT_SCALE_FACTOR=2 for ratio 2).

#include <gaugectl/core/GaugeWidget.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <random>

#ifndef INSTRUMENT_LOOKS_DIR
#define INSTRUMENT_LOOKS_DIR "."
#endif

namespace {

// How often the signals are sampled, as a data source would send them.
constexpr int kSampleMs = 50;
// How long the simulation runs before a grab.
constexpr int kGrabAfterMs = 3600;

// An engine on a test stand: it idles, is revved toward the redline, and falls back to idle, over
// and over, with the small unsteadiness of a real one.
class Engine {
public:
    double rpm(double seconds, std::mt19937& noise)
    {
        const double phase = std::fmod(seconds, kCycle);
        const double target = phase > 0.8 && phase < 3.4 ? 7200.0 : kIdle;
        // The engine answers the throttle faster going up than coming down.
        const double rate = target > m_rpm ? 1.8 : 1.1;
        m_rpm += (target - m_rpm) * std::min(1.0, rate * kSampleMs / 1000.0);
        return std::max(0.0, m_rpm + std::normal_distribution<double>(0, 25)(noise));
    }

private:
    static constexpr double kIdle = 850;
    static constexpr double kCycle = 6.0;
    double m_rpm = kIdle;
};

// A room's sound level in dB: a slow swell with fast noise on it, and a burst every few seconds.
// The meter's scale is sound pressure in pascals (20 µPa at 0 dB), laid out by decades.
double soundPressure(double seconds, std::mt19937& noise)
{
    double level = 64 + 7 * std::sin(0.7 * seconds) + std::normal_distribution<double>(0, 3.5)(noise);
    if (std::fmod(seconds, 7.0) < 0.35)
        level += 28;
    return 20e-6 * std::pow(10.0, std::clamp(level, 40.0, 120.0) / 20);
}

// A tank that drains by a little each second, filled again once it is empty.
double fuelLevel(double seconds)
{
    constexpr double kPercentPerSecond = 1.5;
    return 100 - std::fmod(seconds * kPercentPerSecond + 55, 100.0);
}

// Each instrument at its own size, its needle sent past a peak and back at once, saved as a picture.
int drawStills(const QString& looks, const QString& outDir)
{
    const struct Still {
        const char* name;
        std::initializer_list<double> values;   // the last is shown; the highest is held
    } stills[] = {
        { "tachometer", { 6400, 5230 } },
        { "sound-level", { 2.0, 0.2 } },
        { "fuel", { 38 } },
    };
    for (const Still& still : stills) {
        gaugectl::GaugeWidget gauge;
        gauge.setLook(QDir(looks).filePath(QString::fromLatin1(still.name) + QStringLiteral(".json")));
        if (!gauge.isLoaded()) {
            std::fprintf(stderr, "instruments: %s\n", qUtf8Printable(gauge.error()));
            return 1;
        }
        gauge.setMotion(gaugectl::GaugeWidget::ImmediateMotion);
        for (const double value : still.values)
            gauge.setValue(value);
        gauge.resize(gauge.sizeHint());
        const QPixmap picture = gauge.grab();
        const QString file = QDir(outDir).filePath(QStringLiteral("%1-x%2.png")
                                                       .arg(QString::fromLatin1(still.name))
                                                       .arg(picture.devicePixelRatio()));
        if (!picture.save(file)) {
            std::fprintf(stderr, "instruments: cannot write %s\n", qUtf8Printable(file));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString looks = QStringLiteral(INSTRUMENT_LOOKS_DIR);
    QString grab;
    QString stills;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--looks") && i + 1 < args.size()) {
            looks = args[++i];
        } else if (args[i] == QLatin1String("--grab") && i + 1 < args.size()) {
            grab = args[++i];
        } else if (args[i] == QLatin1String("--stills") && i + 1 < args.size()) {
            stills = args[++i];
        } else {
            std::fprintf(stderr, "usage: instruments [--looks DIR] [--grab FILE.png | --stills OUTDIR]\n");
            return 2;
        }
    }
    if (!stills.isEmpty())
        return drawStills(looks, stills);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Instruments"));
    auto* grid = new QGridLayout(&window);
    auto* status = new QLabel(QStringLiteral("No instrument is in a zone."), &window);
    int columns = 0;
    const auto add = [&](const char* name, const QString& caption) {
        auto* gauge = new gaugectl::GaugeWidget(&window);
        gauge->setLook(QDir(looks).filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
        if (!gauge->isLoaded()) {
            std::fprintf(stderr, "instruments: %s\n", qUtf8Printable(gauge->error()));
            return static_cast<gaugectl::GaugeWidget*>(nullptr);
        }
        gauge->setMinimumSize(200, 200);
        gauge->setAccessibleName(caption);
        const int column = columns++;
        grid->addWidget(gauge, 0, column);
        auto* label = new QLabel(caption, &window);
        label->setAlignment(Qt::AlignHCenter);
        grid->addWidget(label, 1, column);
        // A zone entered or left, as an application would log or act on it.
        QObject::connect(gauge, &gaugectl::GaugeWidget::zoneChanged, status,
                         [status, caption](const QString&, const QString& zone, gaugectl::GaugeWidget::Severity severity) {
                             if (zone.isEmpty()) {
                                 status->setText(QStringLiteral("%1 left its zone.").arg(caption));
                                 return;
                             }
                             const char* how = severity == gaugectl::GaugeWidget::CriticalSeverity ? "critical"
                                 : severity == gaugectl::GaugeWidget::WarningSeverity             ? "warning"
                                                                                                  : "normal";
                             status->setText(QStringLiteral("%1 entered the %2 zone (%3).").arg(caption, zone, QLatin1String(how)));
                         });
        return gauge;
    };
    gaugectl::GaugeWidget* tachometer = add("tachometer", QStringLiteral("Engine speed"));
    gaugectl::GaugeWidget* sound = add("sound-level", QStringLiteral("Sound level"));
    gaugectl::GaugeWidget* fuel = add("fuel", QStringLiteral("Fuel"));
    if (!tachometer || !sound || !fuel)
        return 1;
    auto* reset = new QPushButton(QStringLiteral("&Reset peaks"), &window);
    QObject::connect(reset, &QPushButton::clicked, tachometer, &gaugectl::GaugeWidget::resetPeaks);
    QObject::connect(reset, &QPushButton::clicked, sound, &gaugectl::GaugeWidget::resetPeaks);
    grid->addWidget(status, 2, 0, 1, 2);
    grid->addWidget(reset, 2, 2, Qt::AlignRight);

    std::mt19937 noise(20);
    Engine engine;
    QElapsedTimer clock;
    clock.start();
    QTimer samples;
    QObject::connect(&samples, &QTimer::timeout, [&] {
        const double seconds = static_cast<double>(clock.elapsed()) / 1000;
        tachometer->setValue(engine.rpm(seconds, noise));
        sound->setValue(soundPressure(seconds, noise));
        fuel->setValue(fuelLevel(seconds));
    });
    samples.start(kSampleMs);

    if (!grab.isEmpty()) {
        QTimer::singleShot(kGrabAfterMs, &window, [&] {
            if (!window.grab().save(grab)) {
                std::fprintf(stderr, "instruments: cannot write %s\n", qUtf8Printable(grab));
                QApplication::exit(1);
                return;
            }
            QApplication::quit();
        });
    }
    window.show();
    return app.exec();
}
