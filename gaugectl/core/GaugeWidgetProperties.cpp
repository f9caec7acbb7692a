// GaugeWidget's looks, values and Qt properties, through which code, Designer and forms set up a
// gauge. Kept apart from the drawing, which only reads what they leave in GaugeWidgetPrivate.

#include "gaugectl/core/GaugeWidgetPrivate.h"

#include <QAccessible>
#include <QIODevice>

#include <string>
#include <utility>

namespace gaugectl {

void GaugeWidgetPrivate::apply(GaugeModel::Changes changes)
{
    if (changes & GaugeModel::RendererChanged) {
        cache.setRenderer(model.isLoaded() ? model.renderer() : plainDial());
        focusRing = QImage();
        q.updateGeometry();
        q.update();
    } else if ((changes & GaugeModel::ValueChanged) && !model.isLoaded()) {
        q.update();   // the plain dial shows the value set
    }
    if (model.emitChanges(q, changes))
        announceZone();
}

void GaugeWidgetPrivate::announceZone()
{
    // Qt's AT-SPI bridge before 6.8 has no announcement and drops Alert events, but passes a change
    // of the description on (object:property-change:accessible-description), and screen readers
    // speak the new description of the object that has the focus.
    ++announcements;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(&q, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

bool GaugeWidgetPrivate::moveNeedles(std::string_view instanceName, double value)
{
    const std::optional<GaugeModel::Changes> changes = model.setNeedleValue(instanceName, value);
    if (!changes)
        return false;
    // No accessibility event for a value: a meter's value is read on demand (its value text and
    // description), as a screen reader announcing every move of a live needle would say nothing
    // else. Only the entry into a warning or critical zone is announced, and that rarely.
    apply(*changes);
    return true;
}

void GaugeWidgetPrivate::moved(const std::vector<NeedleAnimator::Move>& moves, GaugeModel::Changes changes)
{
    for (const NeedleAnimator::Move& move : moves)
        q.update(needleRect(move.index, move.from) | needleRect(move.index, move.to));
    // The readout is repainted in its own box, and only where its text changes.
    const GaugeRenderer& shown = drawn();
    if (const std::optional<size_t> index = shown.readoutNeedle()) {
        for (const NeedleAnimator::Move& move : moves) {
            if (move.index == *index && ReadoutPainter::changes(shown, move.from, move.to))
                q.update(ReadoutPainter::repaintRect(shown, q.size(), q.devicePixelRatioF()));
        }
    }
    if (model.emitChanges(q, changes))
        announceZone();
}

bool GaugeWidget::load(const QByteArray& look)
{
    const GaugeModel::Read read = GaugeModel::readBytes(look);
    d->apply(d->model.show(read, QString()));
    return read.renderer != nullptr;
}

bool GaugeWidget::load(std::span<const uint8_t> look)
{
    return load(QByteArray::fromRawData(reinterpret_cast<const char*>(look.data()), static_cast<qsizetype>(look.size())));
}

bool GaugeWidget::load(QIODevice* device)
{
    const GaugeModel::Read read = GaugeModel::readDevice(device);
    d->apply(d->model.show(read, QString()));
    return read.renderer != nullptr;
}

void GaugeWidget::load(gaugectl::format::GaugeState state)
{
    d->apply(d->model.show(std::make_shared<const GaugeRenderer>(std::move(state))));
}

namespace {

// How long the typing of a look's name pauses before the look is read, where looks are deferred.
constexpr int kLookPauseMs = 400;

} // namespace

void GaugeWidgetPrivate::deferLooks()
{
    if (lookPause)
        return;
    lookPause = std::make_unique<QTimer>();
    lookPause->setSingleShot(true);
    lookPause->setInterval(kLookPauseMs);
    QObject::connect(lookPause.get(), &QTimer::timeout, &q, [this] { commitLook(); });
}

void GaugeWidgetPrivate::setLook(const QString& look)
{
    if (!lookPause) {
        apply(model.setLook(look, look));
        return;
    }
    if (wantedLook == look)
        return;
    wantedLook = look;
    lookPause->start();
    emit q.lookChanged(look);
}

void GaugeWidgetPrivate::commitLook()
{
    if (!wantedLook || *wantedLook == model.look())
        return;
    const QString wanted = *wantedLook;
    apply(model.setLook(wanted, wanted) & ~GaugeModel::LookChanged);
}

void GaugeWidget::setLook(const QString& look)
{
    d->setLook(look);
}

void GaugeWidget::setNeedle(const QString& instanceName)
{
    d->apply(d->model.setNeedle(instanceName));
}

void GaugeWidget::setValue(double value)
{
    const GaugeRenderer* shown = d->renderer();
    const QString& needle = d->model.needle();
    if (shown && shown->hasNeedle()) {
        const std::string name = needle.isEmpty() ? shown->look().needles.front().instanceName : needle.toStdString();
        if (d->moveNeedles(name, value))
            return;
    }
    // Nothing shown yet, or no needle of that name: the value is kept for the look to come.
    d->apply(d->model.setValue(value));
}

void GaugeWidget::setValue(int value)
{
    setValue(static_cast<double>(value));
}

bool GaugeWidget::setNeedleValue(const QString& instanceName, double value)
{
    return d->moveNeedles(instanceName.toStdString(), value);
}

QString GaugeWidget::look() const
{
    return d->wantedLook.value_or(d->model.look());
}

QString GaugeWidget::needle() const
{
    return d->model.needle();
}

double GaugeWidget::value() const
{
    return d->model.value();
}

bool GaugeWidget::isLoaded() const
{
    return d->model.isLoaded();
}

QString GaugeWidget::error() const
{
    return d->model.error();
}

std::optional<double> GaugeWidget::needleValue(const QString& instanceName) const
{
    return d->model.needleValue(instanceName.toStdString());
}

std::optional<double> GaugeWidget::displayedNeedleValue(const QString& instanceName) const
{
    return d->model.displayedNeedleValue(instanceName.toStdString());
}

double GaugeWidget::displayedValue() const
{
    return d->model.displayedValue();
}

static_assert(int(GaugeWidget::LookMotion) == GaugeModel::LookMotion && int(GaugeWidget::ImmediateMotion) == GaugeModel::ImmediateMotion
              && int(GaugeWidget::DampedMotion) == GaugeModel::DampedMotion && int(GaugeWidget::EasedMotion) == GaugeModel::EasedMotion);

GaugeWidget::Motion GaugeWidget::motion() const
{
    return static_cast<Motion>(d->model.motion());
}

void GaugeWidget::setMotion(Motion motion)
{
    d->apply(d->model.setMotion(motion));
}

int GaugeWidget::motionTime() const
{
    return d->model.motionTime();
}

void GaugeWidget::setMotionTime(int milliseconds)
{
    d->apply(d->model.setMotionTime(milliseconds));
}

void GaugeWidget::resetPeaks()
{
    d->apply(d->model.resetPeaks());
}

QStringList GaugeWidget::needleNames() const
{
    return d->model.needleNames();
}

} // namespace gaugectl
