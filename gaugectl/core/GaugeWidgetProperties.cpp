// GaugeWidget's Qt properties, through which Designer and forms set up a gauge. Kept apart from the
// drawing, which they only reach through load() and setNeedleValue().

#include "gaugectl/core/GaugeWidget.h"

#include <QtGlobal>

namespace gaugectl {

void GaugeWidget::setLook(const QString& path)
{
    if (path == m_look)
        return;
    m_look = path;
    if (path.isEmpty())
        return;
    std::string error;
    if (!loadFile(path, &error))
        qWarning("GaugeWidget: look %s not loaded: %s", qUtf8Printable(path), error.c_str());
}

void GaugeWidget::setNeedle(const QString& instanceName)
{
    m_needle = instanceName;
}

std::string GaugeWidget::valueNeedleName() const
{
    if (!m_needle.isEmpty())
        return m_needle.toStdString();
    if (m_cache.renderer() && m_cache.renderer()->hasNeedle())
        return m_cache.renderer()->look().needles.front().instanceName;
    return {};
}

void GaugeWidget::setValue(double value)
{
    if (!m_cache.renderer() || !m_cache.renderer()->hasNeedle()) {
        m_value = value;
        return;
    }
    const std::string needle = valueNeedleName();
    if (!setNeedleValue(needle, value))
        qWarning("GaugeWidget: the look has no needle named %s", needle.c_str());
}

} // namespace gaugectl
