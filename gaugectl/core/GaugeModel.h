#pragma once

// What a gauge view holds apart from its drawing, kept once for the widget and the Qt Quick item so
// that both follow the same rules: the look shown and the name it was given by, each needle's
// value by the needle's instance name, the needle the `value` property is for, and why the gauge
// does not show what it was asked to. Each setter tells which properties it changed, and the view
// emits their signals and repaints. Internal to the library (exported for gaugequick and tests).
//
// The rules:
// - A look that cannot be read keeps the look shown and its name, and sets the error; a look read
//   clears it.
// - A value set through `value` before any look is shown is kept, and goes to the `value` needle of
//   the first look shown. Values are kept by instance name, so that a new look with the same
//   needles shows them where they were; a needle never set stands at 0.
// - The error is the look's, else, while a look is shown, that it has no needle the `value`
//   property could move.
// - A value set is the needle's target; where the needle stands on its way there is the
//   animator's (see NeedleAnimator), which a new look puts at once at every target.
// - The zone a needle is in follows its target (see ZoneWatch).

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/NeedleAnimator.h"
#include "gaugectl/core/ZoneWatch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace gaugectl {

class GAUGECORE_EXPORT GaugeModel {
public:
    // The properties a call changed, for the view to signal.
    enum Change : unsigned {
        NoChange = 0,
        LookChanged = 1u << 0,     // the look's name
        NeedleChanged = 1u << 1,
        ValueChanged = 1u << 2,    // the value of the `value` needle
        LoadedChanged = 1u << 3,
        ErrorChanged = 1u << 4,
        RendererChanged = 1u << 5, // another look is shown: everything is drawn again
        DisplayedValueChanged = 1u << 6,   // where the `value` needle stands
        MotionChanged = 1u << 7,
        MotionTimeChanged = 1u << 8,
    };
    // The `motion` property: the look's own, or one kind of NeedleMotion for every needle.
    enum Motion : int {
        LookMotion = 0,
        ImmediateMotion = 1 + int(NeedleMotion::Kind::Immediate),
        DampedMotion = 1 + int(NeedleMotion::Kind::Damped),
        EasedMotion = 1 + int(NeedleMotion::Kind::Eased),
    };
    using Changes = unsigned;

    // A look read, or why not.
    struct Read {
        std::shared_ptr<const GaugeRenderer> renderer;   // null where the look was refused
        QString error;
    };

    // Reads a look file: a path, a Qt resource path (":/..."), or a file: or qrc: URL.
    static Read readFile(const QString& look);
    // Reads a look's bytes: JSON text or a binary stream, told apart by their start.
    static Read readBytes(const QByteArray& bytes);
    static Read readDevice(QIODevice* device);
    // The file name a look names: file: URLs become paths and qrc: URLs resource paths, plain paths
    // and ":/" resource paths stay; empty for any other kind of URL.
    static QString fileNameOf(const QString& look);

    // Shows the look named look, read from where it leads (the name itself, or the name resolved
    // by the view, as QML resolves it against the file that sets it). The look shown again forgets
    // why another could not be read; an empty name shows nothing.
    Changes setLook(const QString& look, const QString& from);
    // Shows what read holds under the name look (empty for bytes that came without one); where read
    // failed, keeps what is shown and reports why.
    Changes show(const Read& read, const QString& look);
    // Shows a state already read, without a name.
    Changes show(std::shared_ptr<const GaugeRenderer> renderer);

    // The renderer of the look shown; null while none is.
    const std::shared_ptr<const GaugeRenderer>& renderer() const { return m_renderer; }
    bool isLoaded() const { return m_renderer != nullptr; }
    const QString& look() const { return m_look; }
    const QString& error() const { return m_error; }

    const QString& needle() const { return m_needle; }
    Changes setNeedle(const QString& needle);

    // The value of the needle the `needle` property names (empty: the look's first needle).
    double value() const;
    Changes setValue(double value);
    // Sets the value of every needle named instanceName; none where no needle of the look shown
    // has that name, no change where that value is already theirs.
    std::optional<Changes> setNeedleValue(std::string_view instanceName, double value);
    // The value of the needle named instanceName; none where no needle of the look shown has it.
    std::optional<double> needleValue(std::string_view instanceName) const;
    // The value of the needle at index of the look's needles.
    double valueAt(size_t index) const;
    // The instance names of the look's needles, in its order; empty while none is shown.
    QStringList needleNames() const;

    // Told of the needles that moved on their own (not within a call here) and of the properties
    // that changed with them, for the view to repaint and signal.
    using Moved = std::function<void(const std::vector<NeedleAnimator::Move>& moves, Changes changes)>;

    explicit GaugeModel(Moved moved = {});
    GaugeModel(const GaugeModel&) = delete;
    GaugeModel& operator=(const GaugeModel&) = delete;

    // Where the needles stand while they move.
    NeedleAnimator& animator() { return m_animator; }
    const NeedleAnimator& animator() const { return m_animator; }
    // Where the `value` needle stands; before a look is shown, the value set.
    double displayedValue() const;
    // Where the needle named instanceName stands; none where no needle of the look shown has it.
    std::optional<double> displayedNeedleValue(std::string_view instanceName) const;
    // DisplayedValueChanged where the `value` needle stands elsewhere than last reported.
    Changes displayedChange();
    int motion() const { return m_motion; }
    Changes setMotion(int motion);
    int motionTime() const { return m_motionTime; }
    Changes setMotionTime(int milliseconds);
    // Every needle that holds an extreme goes back to the needle it follows.
    Changes resetPeaks();

    // The zones the needles stand in.
    ZoneWatch& zones() { return m_zones; }
    const ZoneWatch& zones() const { return m_zones; }

    // Emits view's signals of the properties changes changed, in one order on every view, then
    // zoneChanged for each needle whose zone changed since. True where one of those entries is to
    // be told to assistive technology.
    template <typename View>
    bool emitChanges(View& view, Changes changes)
    {
        if (changes & LookChanged)
            emit view.lookChanged(m_look);
        if (changes & LoadedChanged)
            emit view.loadedChanged(isLoaded());
        if (changes & NeedleChanged)
            emit view.needleChanged(m_needle);
        if (changes & ValueChanged)
            emit view.valueChanged(value());
        if (changes & ErrorChanged)
            emit view.errorChanged(m_error);
        if (changes & MotionChanged)
            emit view.motionChanged(static_cast<typename View::Motion>(m_motion));
        if (changes & MotionTimeChanged)
            emit view.motionTimeChanged(m_motionTime);
        if (changes & DisplayedValueChanged)
            emit view.displayedValueChanged(m_reportedDisplayed);
        bool announce = false;
        for (const ZoneWatch::Change& change : m_zones.takeChanges()) {
            emit view.zoneChanged(change.needle, change.zone.name, static_cast<typename View::Severity>(change.zone.severity));
            announce = announce || change.announce;
        }
        return announce;
    }

private:
    std::string valueNeedleName() const;
    Changes updateError(Changes changes);
    std::optional<size_t> valueNeedleIndex() const;
    Changes applyMotion();
    void watchZones(bool announce);

    std::shared_ptr<const GaugeRenderer> m_renderer;
    QString m_look;
    QString m_needle;
    std::map<std::string, double, std::less<>> m_values;
    std::optional<double> m_pendingValue;   // set through `value` before any look was shown
    QString m_lookError;
    QString m_error;
    Moved m_moved;
    bool m_setting = false;   // within a call that reports what changed itself
    NeedleAnimator m_animator;
    double m_reportedDisplayed = 0;
    int m_motion = LookMotion;
    int m_motionTime = 0;
    ZoneWatch m_zones;
};

} // namespace gaugectl
