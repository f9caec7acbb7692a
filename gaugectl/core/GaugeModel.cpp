/*
 * Turns requests on a gauge (a look, a value, a needle, a motion) into stored state and a mask of
 * what changed. Looks pass through the read functions into show(), which swaps the renderer, puts
 * the animator at the new targets and looks at the zones again. Values are kept in a map by needle
 * name and go from there to the animator as targets. Flags come from comparing before with after,
 * so state is stored first and compared last. The animator's callback shares m_setting with the
 * setters, so that a change is reported once, either by the callback or by the setter's return
 * value.
 */
#include "gaugectl/core/GaugeModel.h"

#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"

#include <QIODevice>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace gaugectl {

namespace {

// The largest look read from a device, as readLookFile bounds a file.
constexpr qint64 kMaxLookBytes = qint64{64} * 1024 * 1024;

QString messageOf(const LookJsonError& e)
{
    // A file's reason need not name the file again: the look's name goes before it.
    return QString::fromStdString(e.rule == LookJsonRule::Unreadable ? std::string(lookJsonRuleName(e.rule)) + ": " + e.detail
                                                                     : e.message());
}

// The outcome has three forms that show() tells apart: a renderer, an error without a renderer, or
// neither, which stands for showing nothing. Only the state is moved out of the result; the extras
// beside it are still read in the same call.
GaugeModel::Read fromLook(LookJsonResult<JsonLook> look)
{
    if (!look)
        return {nullptr, messageOf(look.error())};
    return {std::make_shared<const GaugeRenderer>(std::move(look.value().state), look.value().extras), {}};
}

} // namespace

GaugeModel::GaugeModel(Moved moved)
    : m_moved(std::move(moved))
    , m_animator([this](const std::vector<NeedleAnimator::Move>& moves) {
        // Within a setter the moves are still passed on, but with NoChange. Calling
        // displayedChange() here would record the new position as reported, and the setter's own
        // displayedChange() would then find no difference to return.
        if (m_moved)
            m_moved(moves, m_setting ? NoChange : displayedChange());
    })
{
}

// "qrc:/looks/a.json" becomes ":/looks/a.json", since the URL's path keeps its leading slash. An
// empty result is what readFile() takes as a refusal, so an empty name is refused there too.
QString GaugeModel::fileNameOf(const QString& look)
{
    if (look.startsWith(QLatin1Char(':')))
        return look;
    const QUrl url(look);
    if (url.scheme().isEmpty())
        return look;
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    // A Windows drive letter parses as a scheme of one letter.
    if (url.scheme().size() == 1)
        return look;
    return {};
}

GaugeModel::Read GaugeModel::readFile(const QString& look)
{
    const QString fileName = fileNameOf(look);
    if (fileName.isEmpty())
        return {nullptr, QStringLiteral("only files and Qt resources can hold a look")};
    return fromLook(readLook(fileName));
}

GaugeModel::Read GaugeModel::readBytes(const QByteArray& bytes)
{
    return fromLook(readLook(bytes));
}

GaugeModel::Read GaugeModel::readDevice(QIODevice* device)
{
    if (!device)
        return {nullptr, QStringLiteral("no device to read from")};
    // A closed device is opened here and left open; one already open is read on from its current
    // position.
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return {nullptr, device->errorString()};
    if (!device->isReadable())
        return {nullptr, QStringLiteral("the device is not open for reading")};
    // One byte more than the limit is asked for, to tell a look of exactly 64 MiB, which passes,
    // from a longer one, which is refused without reading the rest.
    const QByteArray bytes = device->read(kMaxLookBytes + 1);
    if (bytes.size() > kMaxLookBytes)
        return {nullptr, QStringLiteral("larger than a look can be")};
    return readBytes(bytes);
}

GaugeModel::Changes GaugeModel::setLook(const QString& look, const QString& from)
{
    // A look already shown is not read again. A name whose read failed was not stored in m_look,
    // so setting it again does try the file again.
    if (look == m_look && (isLoaded() || look.isEmpty())) {
        m_lookError.clear();
        return updateError(NoChange);
    }
    if (look.isEmpty())
        return show(Read{}, look);
    return show(readFile(from), look);
}

GaugeModel::Changes GaugeModel::show(const Read& read, const QString& look)
{
    // A failed read returns before anything but the error is touched, so renderer, name, values
    // and needles stay as they were.
    if (!read.renderer && !read.error.isEmpty()) {
        m_lookError = look.isEmpty() ? read.error : QStringLiteral("%1: %2").arg(look, read.error);
        return updateError(NoChange);
    }
    Changes changes = NoChange;
    const bool wasLoaded = isLoaded();
    // Taken before the renderer is swapped, because value() depends on it: without a look it gives
    // the pending value, with one the value of the needle then found.
    const double before = value();
    m_renderer = read.renderer;
    m_lookError.clear();
    changes |= RendererChanged;
    if (look != m_look) {
        m_look = look;
        changes |= LookChanged;
    }
    // This has to follow the swap, as the name may come from the new look's first needle. With 42
    // set early and a first needle named "speed", 42 is stored under "speed"; value() is 42 before
    // and after, so ValueChanged is not raised.
    if (m_renderer && m_pendingValue) {
        m_values[valueNeedleName()] = *m_pendingValue;
        m_pendingValue.reset();
    }
    // A new look shows every needle at once where it is to stand.
    std::vector<double> targets;
    for (size_t i = 0; m_renderer && i < m_renderer->needleCount(); ++i)
        targets.push_back(valueAt(i));
    m_animator.reset(m_renderer ? &m_renderer->look() : nullptr, targets);
    watchZones(false);
    if (isLoaded() != wasLoaded)
        changes |= LoadedChanged;
    if (value() != before)
        changes |= ValueChanged;
    // displayedChange() reads the animator, so it must run after the reset above, or it would
    // compare the old look's position.
    return updateError(changes | displayedChange());
}

GaugeModel::Changes GaugeModel::show(std::shared_ptr<const GaugeRenderer> renderer)
{
    return show(Read{std::move(renderer), {}}, QString());
}

GaugeModel::Changes GaugeModel::setNeedle(const QString& needle)
{
    if (needle == m_needle)
        return NoChange;
    // Changing the needle moves nothing. It only turns value() to another entry of the map, so the
    // old value is read before the name changes.
    const double before = value();
    m_needle = needle;
    Changes changes = NeedleChanged;
    if (value() != before)
        changes |= ValueChanged;
    return updateError(changes | displayedChange());
}

// A name set through the property is returned even where the look has no such needle;
// updateError() reports that case, and value() can still find a number kept under the name.
std::string GaugeModel::valueNeedleName() const
{
    if (!m_needle.isEmpty())
        return m_needle.toStdString();
    if (m_renderer && m_renderer->hasNeedle())
        return m_renderer->look().needles.front().instanceName;
    return {};
}

double GaugeModel::value() const
{
    if (!m_renderer)
        return m_pendingValue.value_or(0.0);
    const auto it = m_values.find(valueNeedleName());
    return it == m_values.end() ? 0.0 : it->second;
}

GaugeModel::Changes GaugeModel::setValue(double value)
{
    if (value == this->value())
        return NoChange;
    if (!m_renderer) {
        m_pendingValue = value;
        return ValueChanged | displayedChange();
    }
    const std::string name = valueNeedleName();
    // An empty optional means that no needle has the name, which differs from NoChange, where the
    // needle exists and already has the value.
    if (const std::optional<Changes> changes = setNeedleValue(name, value))
        return *changes;
    m_values[name] = value;   // kept for a look with a needle of that name
    return ValueChanged;
}

std::optional<GaugeModel::Changes> GaugeModel::setNeedleValue(std::string_view instanceName, double value)
{
    if (!m_renderer || !m_renderer->needleIndex(instanceName))
        return std::nullopt;
    // A needle set to where it is sent already (a needle never set is sent to 0) moves nowhere.
    const auto kept = m_values.find(instanceName);
    if ((kept == m_values.end() ? 0.0 : kept->second) == value)
        return NoChange;
    const double before = this->value();
    if (kept != m_values.end())
        kept->second = value;
    else
        m_values.emplace(std::string(instanceName), value);
    // Every needle of that name sets off toward it; the animator reports where they go.
    m_setting = true;
    for (size_t i = 0; i < m_renderer->needleCount(); ++i) {
        if (m_renderer->look().needles[i].instanceName == instanceName)
            m_animator.setTarget(i, value);
    }
    m_setting = false;
    watchZones(true);
    // ValueChanged is raised only where the needle set is also the one value() reads; setting
    // another needle leaves it out.
    return (this->value() != before ? ValueChanged : NoChange) | displayedChange();
}

void GaugeModel::watchZones(bool announce)
{
    m_zones.update(m_renderer ? &m_renderer->look() : nullptr, [this](size_t index) { return valueAt(index); }, announce);
}

std::optional<double> GaugeModel::needleValue(std::string_view instanceName) const
{
    if (!m_renderer || !m_renderer->needleIndex(instanceName))
        return std::nullopt;
    const auto it = m_values.find(instanceName);
    return it == m_values.end() ? 0.0 : it->second;
}

// A look must be shown, as m_renderer is used without a test, and an index past the last needle
// makes at() throw.
double GaugeModel::valueAt(size_t index) const
{
    const auto it = m_values.find(m_renderer->look().needles.at(index).instanceName);
    return it == m_values.end() ? 0.0 : it->second;
}

QStringList GaugeModel::needleNames() const
{
    QStringList names;
    if (m_renderer) {
        for (const PointerLook& needle : m_renderer->look().needles)
            names << QString::fromStdString(needle.instanceName);
    }
    return names;
}

std::optional<size_t> GaugeModel::valueNeedleIndex() const
{
    return m_renderer ? m_renderer->needleIndex(valueNeedleName()) : std::nullopt;
}

double GaugeModel::displayedValue() const
{
    if (!m_renderer)
        return value();
    const std::optional<size_t> index = valueNeedleIndex();
    return index ? m_animator.displayed(*index) : 0.0;
}

std::optional<double> GaugeModel::displayedNeedleValue(std::string_view instanceName) const
{
    const std::optional<size_t> index = m_renderer ? m_renderer->needleIndex(instanceName) : std::nullopt;
    if (!index)
        return std::nullopt;
    return m_animator.displayed(*index);
}

// The call records what it reports, so a second call in a row returns NoChange. Its result must
// therefore reach the view, or that change goes unsignalled.
GaugeModel::Changes GaugeModel::displayedChange()
{
    const double now = displayedValue();
    if (now == m_reportedDisplayed)
        return NoChange;
    m_reportedDisplayed = now;
    return DisplayedValueChanged;
}

GaugeModel::Changes GaugeModel::applyMotion()
{
    m_setting = true;
    // The Motion values are the NeedleMotion kinds moved up by one to leave 0 for LookMotion, so
    // subtracting 1 gives the kind back.
    m_animator.setOverride(m_motion == LookMotion ? std::nullopt
                                                  : std::optional(static_cast<NeedleMotion::Kind>(m_motion - 1)),
                           m_motionTime);
    m_setting = false;
    return displayedChange();
}

GaugeModel::Changes GaugeModel::resetPeaks()
{
    m_setting = true;
    m_animator.resetPeaks();
    m_setting = false;
    return displayedChange();
}

GaugeModel::Changes GaugeModel::setMotion(int motion)
{
    // A number out of range counts as LookMotion instead of being refused: setMotion(-1) under
    // DampedMotion returns to the look's own motion and reports MotionChanged.
    if (motion < LookMotion || motion > EasedMotion)
        motion = LookMotion;
    if (motion == m_motion)
        return NoChange;
    m_motion = motion;
    return MotionChanged | applyMotion();
}

GaugeModel::Changes GaugeModel::setMotionTime(int milliseconds)
{
    // Clamping comes before the comparison, so -5 on a time of 0 is no change.
    milliseconds = std::clamp(milliseconds, 0, static_cast<int>(NeedleMotion::kLongestTimeMs));
    if (milliseconds == m_motionTime)
        return NoChange;
    m_motionTime = milliseconds;
    return MotionTimeChanged | applyMotion();
}

// Called once the look, its name and the needle are stored, as the text is made from them. A
// failed read hides a missing needle, and ErrorChanged is added only where the text differs from
// the last one.
GaugeModel::Changes GaugeModel::updateError(Changes changes)
{
    QString error = m_lookError;
    if (error.isEmpty() && m_renderer && !m_renderer->needleIndex(valueNeedleName())) {
        const QString name = m_look.isEmpty() ? QStringLiteral("the look") : m_look;
        error = m_needle.isEmpty() ? QStringLiteral("%1: the look has no needle").arg(name)
                                   : QStringLiteral("%1: the look has no needle named %2").arg(name, m_needle);
    }
    if (error == m_error)
        return changes;
    m_error = error;
    return changes | ErrorChanged;
}

} // namespace gaugectl
