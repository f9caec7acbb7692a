#pragma once

// Puts gaugectl::GaugeWidget into Qt Designer's widget box, in the group "Vorandel Gauge", and lets
// QUiLoader create it from a form. A gauge without a look shows the library's plain dial, in the
// form as in the program; the look property names the look the program loads. The plugin carries
// a sample look, from which its icon is drawn.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace gaugectl {

class GaugeWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    // The sample look, a Qt resource of the plugin.
    static constexpr const char* kSampleLook = ":/vorandel-gauge/designer/ChromeRing.gauge";

    explicit GaugeWidgetPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

private:
    bool m_initialized = false;
    QDesignerFormEditorInterface* m_core = nullptr;   // Designer's, where the plugin runs in it
};

} // namespace gaugectl
