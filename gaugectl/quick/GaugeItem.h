#pragma once

#include "gaugectl/quick/GaugeQuickExport.h"

#include <QByteArray>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QIODevice;
class QSGNode;

namespace gaugectl {

class GaugeItemPrivate;

/**
 * A circular gauge as a Qt Quick item, with the same properties and rules as GaugeWidget: a look
 * (a gauge state stream or its JSON form) shown with each of its needles at a value of its own.
 *
 *     import VorandelGauge
 *     GaugeItem { look: "looks/speed.json"; value: 42 }
 *
 * Needles move as on GaugeWidget (`motion`, `motionTime`, `displayedValue`, resetPeaks()); in a
 * window, the scene graph's animation driver moves them once a frame.
 *
 * Zones of a JSON look are signalled as on GaugeWidget (zoneChanged()).
 *
 * Assistive technology sees the item as it sees a GaugeWidget, with nothing written in QML: a
 * read-only dial named "Gauge", whose description says each needle's value and zone on the scale,
 * read when asked ("72 rpm x100, warning zone, on a scale of ..."). A needle's entry into a warning
 * or critical zone is announced once, as a change of the description, and no more often than the
 * widget announces it; a value that leaves every needle in its zone sends nothing. What the QML
 * gives the Accessible attached type wins: its name, description or role is read instead of the
 * item's own. An item made in C++ outside any QML document is seen once it is in a window and
 * assistive technology listens.
 *
 * A relative `look` is resolved against the QML file the item is declared in. A look that cannot
 * be read leaves the item showing what it showed, and `error` says why.
 *
 * It draws with the library's renderer through its image cache: the static layers, the cap and each
 * needle (upright, its shadow apart) are drawn once into images at the window's device pixel ratio
 * and become textures, drawn again only when the look, the size or the ratio changes. A new value
 * only turns that needle's texture nodes about the pivot in the scene graph.
 */
class GAUGEQUICK_EXPORT GaugeItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// The look shown, as it was named: a path (relative to the QML file), a ":/" resource path, or
    /// a file: or qrc: URL; empty where none is, or where it was loaded from bytes.
    Q_PROPERTY(QString look READ look WRITE setLook NOTIFY lookChanged FINAL)
    /// The instance name of the needle that `value` moves; empty for the look's first needle.
    Q_PROPERTY(QString needle READ needle WRITE setNeedle NOTIFY needleChanged FINAL)
    /// The value of the needle that `needle` names.
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged FINAL)
    /// Whether a look is shown.
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged FINAL)
    /// Why the last look asked for is not shown, or why `value` has no needle to move; empty when
    /// all is well.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    /// How every needle reaches a new value, in place of what the look says; LookMotion for the
    /// look's own.
    Q_PROPERTY(Motion motion READ motion WRITE setMotion NOTIFY motionChanged FINAL)
    /// How long a move takes, in milliseconds, in place of the look's: a damped needle's time
    /// constant, an eased needle's duration; 0 for the look's (or, where it says none, a default).
    Q_PROPERTY(int motionTime READ motionTime WRITE setMotionTime NOTIFY motionTimeChanged FINAL)
    /// Where the needle that `needle` names stands now, on its way to `value`.
    Q_PROPERTY(double displayedValue READ displayedValue NOTIFY displayedValueChanged FINAL)

public:
    /// How a needle reaches a new value, as GaugeWidget::Motion.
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

    /// An item without a look.
    explicit GaugeItem(QQuickItem* parent = nullptr);
    ~GaugeItem() override;

    /// Shows the look in bytes, JSON text or a binary stream. Returns false, with the reason in
    /// error(), where they are refused; what was shown stays. `look` becomes empty.
    Q_INVOKABLE bool load(const QByteArray& look);
    /// As load(const QByteArray&), reading device to its end (opening it for reading if it is not
    /// open).
    bool load(QIODevice* device);

    /// The look's name, as the `look` property gives it.
    QString look() const;
    /// The `needle` property.
    QString needle() const;
    /// The value of the needle the `needle` property names.
    double value() const;
    /// Whether a look is shown.
    bool isLoaded() const;
    /// The `error` property.
    QString error() const;

    /// The value of the needle named instanceName; none where the look shown has no such needle.
    std::optional<double> needleValue(const QString& instanceName) const;
    /// The instance names of the look's needles, in the look's order; empty while none is shown.
    Q_INVOKABLE QStringList needleNames() const;
    /// Where the needle named instanceName stands now; none where the look shown has no such needle.
    std::optional<double> displayedNeedleValue(const QString& instanceName) const;
    /// The `displayedValue` property.
    double displayedValue() const;
    /// The `motion` property.
    Motion motion() const;
    /// The `motionTime` property.
    int motionTime() const;

public slots:
    /// Shows the look named look (see the `look` property); an empty name shows none.
    void setLook(const QString& look);
    /// Sets the `needle` property.
    void setNeedle(const QString& needle);
    /// Moves the needle the `needle` property names to value.
    void setValue(double value);
    /// Moves every needle named instanceName to value. False where the look shown has no needle of
    /// that name, or none is shown.
    bool setNeedleValue(const QString& instanceName, double value);
    /// Sets the `motion` property.
    void setMotion(gaugectl::GaugeItem::Motion motion);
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
    void motionChanged(gaugectl::GaugeItem::Motion motion);
    /// The `motionTime` property changed.
    void motionTimeChanged(int milliseconds);
    /// The needle that `needle` names came to stand elsewhere.
    void displayedValueChanged(double value);
    /// The needle named needle came to stand in the zone named zone, of the given severity, or in
    /// none where zone is empty (severity then NormalSeverity). Zones are named by a JSON look's
    /// range bands. Fires once per change of a needle's zone, as the value sent to the needle (not
    /// where a moving needle stands) and the look shown change it, never for a value that leaves
    /// the needle in the zone it was in; needles that hold another's extreme have no zone.
    void zoneChanged(const QString& needle, const QString& zone, gaugectl::GaugeItem::Severity severity);

protected:
    /// Makes the scene's nodes, or turns the needles' nodes.
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    /// Gives the item its Accessible attached object (see the class documentation).
    void componentComplete() override;
    /// Redraws at a new size.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    /// Redraws at a new device pixel ratio or in a new window.
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    friend class GaugeItemPrivate;
    std::unique_ptr<GaugeItemPrivate> d;
};

} // namespace gaugectl
