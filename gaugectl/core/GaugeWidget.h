#pragma once

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/format/GaugeState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QIODevice;

namespace gaugectl {

class GaugeWidgetPrivate;

/**
 * A circular gauge as a widget: shows a look (a gauge state stream or its JSON form) with each of
 * its needles at a value of its own.
 *
 * Set the look by name with the `look` property (a file path, a Qt resource path ":/...", or a
 * `file:` or `qrc:` URL) or from bytes with load(). Move the needles with `value` (the needle the
 * `needle` property names, by default the look's first) or with setNeedleValue() by instance name.
 * A look that cannot be read leaves the gauge showing what it showed, and `error` says why; `look`
 * keeps naming what is shown. Without a look the gauge shows a plain dial of the library's own.
 *
 * A needle goes to a new value as its look says (at once, unless the look's JSON form gives it a
 * motion), or as the `motion` and `motionTime` properties say for every needle; `value` is where
 * it is going and `displayedValue` where it stands. A needle may hold the peak or low of another
 * (see resetPeaks()). Moving needles of every gauge of a thread are driven by Qt's animation clock
 * of that thread, which runs only while something moves.
 *
 * What does not move is drawn once per size and device pixel ratio; a needle's move repaints only
 * the area that needle leaves and enters. With the keyboard focus, where it came from the keyboard,
 * the gauge shows a thin ring just inside its outer edge. Assistive technology sees a read-only
 * dial whose value is that of the `value` needle.
 *
 * A JSON look may make its range bands zones (a name and a severity): zoneChanged() tells of each
 * needle entering or leaving one, the accessible description says the zone each needle is in, and
 * a needle's entry into a warning or critical zone is told to assistive technology, once per entry
 * and not again for the same zone within ten seconds.
 */
class GAUGECORE_EXPORT GaugeWidget : public QWidget {
    Q_OBJECT
    /// The look shown, as it was named: a path, a ":/" resource path, or a file: or qrc: URL; empty
    /// where none is, or where it was loaded from bytes.
    Q_PROPERTY(QString look READ look WRITE setLook NOTIFY lookChanged)
    /// The instance name of the needle that `value` moves; empty for the look's first needle.
    Q_PROPERTY(QString needle READ needle WRITE setNeedle NOTIFY needleChanged)
    /// The value of the needle that `needle` names.
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    /// Whether a look is shown.
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    /// Why the last look asked for is not shown, or why `value` has no needle to move; empty when
    /// all is well.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// How every needle reaches a new value, in place of what the look says; LookMotion for the
    /// look's own.
    Q_PROPERTY(Motion motion READ motion WRITE setMotion NOTIFY motionChanged)
    /// How long a move takes, in milliseconds, in place of the look's: a damped needle's time
    /// constant, an eased needle's duration; 0 for the look's (or, where it says none, a default).
    Q_PROPERTY(int motionTime READ motionTime WRITE setMotionTime NOTIFY motionTimeChanged)
    /// Where the needle that `needle` names stands now, on its way to `value`.
    Q_PROPERTY(double displayedValue READ displayedValue NOTIFY displayedValueChanged)

public:
    /// How a needle reaches a new value.
    enum Motion {
        LookMotion,        ///< as the look says of each needle (at once where it says nothing)
        ImmediateMotion,   ///< at once
        DampedMotion,      ///< as a critically damped pointer (overshooting where the look says so)
        EasedMotion,       ///< along an easing curve (the look's, else an ease out)
    };
    Q_ENUM(Motion)

    /// How much it matters that a needle stands in a zone of the look (BandZone::Severity).
    enum Severity {
        NormalSeverity,     ///< where the needle belongs, or in no zone
        WarningSeverity,    ///< worth attention
        CriticalSeverity,   ///< beyond safe use
    };
    Q_ENUM(Severity)

    /// A gauge without a look.
    explicit GaugeWidget(QWidget* parent = nullptr);
    ~GaugeWidget() override;

    /// Shows the look in bytes, JSON text or a binary stream. Returns false, with the reason in
    /// error(), where they are refused; what was shown stays. `look` becomes empty.
    bool load(const QByteArray& look);
    /// As load(const QByteArray&), for bytes held elsewhere.
    bool load(std::span<const uint8_t> look);
    /// As load(const QByteArray&), reading device to its end (opening it for reading if it is not
    /// open).
    bool load(QIODevice* device);
    /// Shows a state already read. `look` becomes empty.
    void load(gaugectl::format::GaugeState state);

    /// The look's name, as the `look` property gives it.
    QString look() const;
    /// The `needle` property.
    QString needle() const;
    /// The value of the needle the `needle` property names. Before a look is shown, the value last
    /// set, which goes to that needle once a look is shown.
    double value() const;
    /// Whether a look is shown.
    bool isLoaded() const;
    /// The `error` property.
    QString error() const;

    /// The value of the needle named instanceName; none where the look shown has no such needle.
    std::optional<double> needleValue(const QString& instanceName) const;
    /// The instance names of the look's needles, in the look's order; empty while none is shown.
    QStringList needleNames() const;
    /// Where the needle named instanceName stands now; none where the look shown has no such needle.
    std::optional<double> displayedNeedleValue(const QString& instanceName) const;
    /// The `displayedValue` property.
    double displayedValue() const;
    /// The `motion` property.
    Motion motion() const;
    /// The `motionTime` property.
    int motionTime() const;

    /// Starts drawing the images that do not move for the widget's present size and device pixel
    /// ratio on Qt's global thread pool, so that a window of many gauges draws them on all cores
    /// while it is still being set up.
    void prepareCache();

    /// The size of the look's root element; for the plain dial shown without a look, its own.
    QSize sizeHint() const override;

    /// Draws the part of the gauge in exposed (logical, widget coordinates) as a paint event does,
    /// onto any painter, with the images kept for the painter's device pixel ratio.
    void paintGauge(QPainter& painter, const QRect& exposed);

public slots:
    /// Shows the look named look (see the `look` property); an empty name shows none.
    void setLook(const QString& look);
    /// Sets the `needle` property.
    void setNeedle(const QString& instanceName);
    /// Moves the needle the `needle` property names to value.
    void setValue(double value);
    /// As setValue(double), for a form's connection from a control of whole numbers (a slider's
    /// valueChanged(int)): a connection made by signature needs the argument types to match.
    void setValue(int value);
    /// Moves every needle named instanceName to value. False where the look shown has no needle of
    /// that name, or none is shown.
    bool setNeedleValue(const QString& instanceName, double value);
    /// Sets the `motion` property.
    void setMotion(gaugectl::GaugeWidget::Motion motion);
    /// Sets the `motionTime` property (clamped to 0 to 60000).
    void setMotionTime(int milliseconds);
    /// Puts every needle that holds a peak or low back where the needle it follows stands.
    void resetPeaks();

signals:
    /// The look's name changed.
    void lookChanged(const QString& look);
    /// The `needle` property changed.
    void needleChanged(const QString& needle);
    /// The value of the `value` needle changed.
    void valueChanged(double value);
    /// A look came to be shown, or none is any more.
    void loadedChanged(bool loaded);
    /// The `error` property changed.
    void errorChanged(const QString& error);
    /// The `motion` property changed.
    void motionChanged(gaugectl::GaugeWidget::Motion motion);
    /// The `motionTime` property changed.
    void motionTimeChanged(int milliseconds);
    /// The needle that `needle` names came to stand elsewhere.
    void displayedValueChanged(double value);
    /// The needle named needle came to stand in the zone named zone, of the given severity, or in
    /// none where zone is empty (severity then NormalSeverity). Zones are named by a JSON look's
    /// range bands. Fires once per change of a needle's zone, as the value sent to the needle (not
    /// where a moving needle stands) and the look shown change it, never for a value that leaves
    /// the needle in the zone it was in; needles that hold another's extreme have no zone.
    void zoneChanged(const QString& needle, const QString& zone, gaugectl::GaugeWidget::Severity severity);

protected:
    /// Blits the images that do not move and turns the needles over them.
    void paintEvent(QPaintEvent* event) override;
    /// Shows the focus ring where the focus came from the keyboard.
    void focusInEvent(QFocusEvent* event) override;
    /// Drops the focus ring.
    void focusOutEvent(QFocusEvent* event) override;
    /// Draws the look's palette colours anew from the widget's palette when it changes.
    void changeEvent(QEvent* event) override;

private:
    friend class GaugeWidgetPrivate;
    std::unique_ptr<GaugeWidgetPrivate> d;
};

} // namespace gaugectl
