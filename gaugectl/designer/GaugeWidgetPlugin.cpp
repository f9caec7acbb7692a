#include "GaugeWidgetPlugin.h"

#include "gaugectl/core/GaugeWidget.h"

#include <QFile>
#include <QIcon>

namespace gaugectl {

GaugeWidgetPlugin::GaugeWidgetPlugin(QObject* parent)
    : QObject(parent)
{
}

QString GaugeWidgetPlugin::name() const
{
    return QStringLiteral("gaugectl::GaugeWidget");
}

QString GaugeWidgetPlugin::group() const
{
    return QStringLiteral("Vorandel Gauge");
}

QString GaugeWidgetPlugin::toolTip() const
{
    return QStringLiteral("Circular gauge drawn from a gauge state stream");
}

QString GaugeWidgetPlugin::whatsThis() const
{
    return QStringLiteral("A circular gauge. Set look to the file or Qt resource path of a gauge state stream "
                          "and value to where the needle stands. Without a look, the form shows a sample gauge.");
}

QString GaugeWidgetPlugin::includeFile() const
{
    return QStringLiteral("gaugectl/core/GaugeWidget.h");
}

QIcon GaugeWidgetPlugin::icon() const
{
    return QIcon(QStringLiteral(":/vorandel-gauge/designer/icon.png"));
}

bool GaugeWidgetPlugin::isContainer() const
{
    return false;
}

QWidget* GaugeWidgetPlugin::createWidget(QWidget* parent)
{
    // The form's look property, when it has one, replaces the sample as the form builder applies it.
    auto* gauge = new GaugeWidget(parent);
    QFile sample(QString::fromLatin1(kSampleLook));
    if (sample.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = sample.readAll();
        gauge->load({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())});
    }
    return gauge;
}

bool GaugeWidgetPlugin::isInitialized() const
{
    return m_initialized;
}

void GaugeWidgetPlugin::initialize(QDesignerFormEditorInterface*)
{
    m_initialized = true;
}

QString GaugeWidgetPlugin::domXml() const
{
    // A new gauge takes the sample's size, with its needle off the scale's start.
    return QStringLiteral(R"(<ui language="c++">
 <widget class="gaugectl::GaugeWidget" name="gauge">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>132</width><height>127</height></rect>
  </property>
  <property name="value">
   <double>60.000000000000000</double>
  </property>
 </widget>
</ui>
)");
}

} // namespace gaugectl
