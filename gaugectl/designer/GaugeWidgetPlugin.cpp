#include "GaugeWidgetPlugin.h"

#include "gaugectl/core/GaugeWidgetPrivate.h"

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
    return QStringLiteral("A circular gauge. Set look to the file or Qt resource path of a look (JSON or a gauge "
                          "state stream) and value to where the needle stands. Without a look it shows a plain dial.");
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
    // Without a look the gauge shows the library's plain dial, as it does in the compiled program.
    auto* gauge = new GaugeWidget(parent);
    // In Designer, the look is read once its name has been typed, and a look in the form's Qt
    // resources once they are registered; a form loaded by QUiLoader reads it at once.
    if (m_core)
        GaugeWidgetPrivate::get(*gauge).deferLooks();
    return gauge;
}

bool GaugeWidgetPlugin::isInitialized() const
{
    return m_initialized;
}

void GaugeWidgetPlugin::initialize(QDesignerFormEditorInterface* core)
{
    m_core = core;
    m_initialized = true;
}

QString GaugeWidgetPlugin::domXml() const
{
    // A new gauge takes the plain dial's size, with its needle off the scale's start. The look and
    // the needle are names, never translated: uic sets them as they are.
    return QStringLiteral(R"(<ui language="c++">
 <widget class="gaugectl::GaugeWidget" name="gauge">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>100</width><height>100</height></rect>
  </property>
  <property name="value">
   <double>60.000000000000000</double>
  </property>
 </widget>
 <customwidgets>
  <customwidget>
   <class>gaugectl::GaugeWidget</class>
   <propertyspecifications>
    <stringpropertyspecification name="look" notr="true" type="singleline"/>
    <stringpropertyspecification name="needle" notr="true" type="singleline"/>
   </propertyspecifications>
  </customwidget>
 </customwidgets>
</ui>
)");
}

} // namespace gaugectl
