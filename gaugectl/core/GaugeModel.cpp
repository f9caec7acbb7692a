#include "gaugectl/core/GaugeModel.h"

#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"

#include <QIODevice>
#include <QUrl>

#include <utility>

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

GaugeModel::Read fromLook(LookJsonResult<JsonLook> look)
{
    if (!look)
        return {nullptr, messageOf(look.error())};
    return {std::make_shared<const GaugeRenderer>(std::move(look.value().state), look.value().extras), {}};
}

} // namespace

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
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return {nullptr, device->errorString()};
    if (!device->isReadable())
        return {nullptr, QStringLiteral("the device is not open for reading")};
    const QByteArray bytes = device->read(kMaxLookBytes + 1);
    if (bytes.size() > kMaxLookBytes)
        return {nullptr, QStringLiteral("larger than a look can be")};
    return readBytes(bytes);
}

GaugeModel::Changes GaugeModel::setLook(const QString& look, const QString& from)
{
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
    if (!read.renderer && !read.error.isEmpty()) {
        m_lookError = look.isEmpty() ? read.error : QStringLiteral("%1: %2").arg(look, read.error);
        return updateError(NoChange);
    }
    Changes changes = NoChange;
    const bool wasLoaded = isLoaded();
    const double before = value();
    m_renderer = read.renderer;
    m_lookError.clear();
    changes |= RendererChanged;
    if (look != m_look) {
        m_look = look;
        changes |= LookChanged;
    }
    if (m_renderer && m_pendingValue) {
        m_values[valueNeedleName()] = *m_pendingValue;
        m_pendingValue.reset();
    }
    if (isLoaded() != wasLoaded)
        changes |= LoadedChanged;
    if (value() != before)
        changes |= ValueChanged;
    return updateError(changes);
}

GaugeModel::Changes GaugeModel::show(std::shared_ptr<const GaugeRenderer> renderer)
{
    return show(Read{std::move(renderer), {}}, QString());
}

GaugeModel::Changes GaugeModel::setNeedle(const QString& needle)
{
    if (needle == m_needle)
        return NoChange;
    const double before = value();
    m_needle = needle;
    Changes changes = NeedleChanged;
    if (value() != before)
        changes |= ValueChanged;
    return updateError(changes);
}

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
    if (!m_renderer)
        m_pendingValue = value;
    else
        m_values[valueNeedleName()] = value;
    return ValueChanged;
}

std::optional<GaugeModel::Changes> GaugeModel::setNeedleValue(std::string_view instanceName, double value)
{
    if (!m_renderer || !m_renderer->needleIndex(instanceName))
        return std::nullopt;
    const double before = this->value();
    m_values.insert_or_assign(std::string(instanceName), value);
    return this->value() != before ? ValueChanged : NoChange;
}

std::optional<double> GaugeModel::needleValue(std::string_view instanceName) const
{
    if (!m_renderer || !m_renderer->needleIndex(instanceName))
        return std::nullopt;
    const auto it = m_values.find(instanceName);
    return it == m_values.end() ? 0.0 : it->second;
}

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
