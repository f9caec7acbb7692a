// GaugeWidget's Qt properties, through which Designer and forms set up a gauge. Kept apart from the
// drawing, which they only reach through load() and setNeedleValue().

#include "gaugectl/core/GaugeWidget.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace gaugectl {

void GaugeWidget::setLook(const QString& path)
{
    if (path == m_look)
        return;
    m_look = path;
    if (path.isEmpty())
        return;
    QString error;
    if (!loadLookFile(path, &error))
        qWarning("GaugeWidget: look %s not loaded: %s", qUtf8Printable(path), qUtf8Printable(error));
}

bool GaugeWidget::loadLookFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::string reason;
    if (!load({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())}, &reason)) {
        *error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

void GaugeWidget::setNeedle(const QString& instanceName)
{
    m_needle = instanceName;
}

std::string GaugeWidget::valueNeedleName() const
{
    if (!m_needle.isEmpty())
        return m_needle.toStdString();
    if (m_renderer && m_renderer->hasNeedle())
        return m_renderer->look().needles.front().instanceName;
    return {};
}

void GaugeWidget::setValue(double value)
{
    if (!m_renderer || !m_renderer->hasNeedle()) {
        m_value = value;
        return;
    }
    const std::string needle = valueNeedleName();
    if (!setNeedleValue(needle, value))
        qWarning("GaugeWidget: the look has no needle named %s", needle.c_str());
}

} // namespace gaugectl
