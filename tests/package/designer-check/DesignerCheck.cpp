// designer-check CLASS: finds the Designer plugin of widget class CLASS the way Qt Designer does, in
// the "designer" folder of Qt's plugin paths, and makes a widget of that class through it, as a form
// loaded at run time does. Prints the plugin's file; exit 0 when the widget was made, 1 with the
// reason when not.

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QUiLoader>
#include <QWidget>

namespace {

int fail(const QString& why)
{
    qCritical().noquote() << "designer-check:" << why;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: designer-check CLASS"));
    const QString className = QString::fromLocal8Bit(argv[1]);

    // Designer's own search: every plugin in <plugin path>/designer that offers custom widgets.
    const QString designerIid = QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetInterface");
    QString pluginFile;
    for (const QString& path : QCoreApplication::libraryPaths()) {
        const QDir folder(path + QStringLiteral("/designer"));
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
            const QString iid = QPluginLoader(file.absoluteFilePath()).metaData().value(QStringLiteral("IID")).toString();
            if (iid.startsWith(designerIid))
                qInfo().noquote() << "designer plugin:" << file.absoluteFilePath();
            if (iid.startsWith(designerIid) && file.fileName().contains(QStringLiteral("vorandelgauge")))
                pluginFile = file.absoluteFilePath();
        }
    }
    if (pluginFile.isEmpty())
        return fail(QStringLiteral("no gauge plugin in the designer folders of %1")
                        .arg(QCoreApplication::libraryPaths().join(QStringLiteral(", "))));

    QUiLoader loader;
    if (!loader.availableWidgets().contains(className))
        return fail(QStringLiteral("the form loader does not offer %1").arg(className));
    QWidget* widget = loader.createWidget(className);
    if (widget == nullptr)
        return fail(QStringLiteral("the form loader made no %1").arg(className));
    if (QString::fromLatin1(widget->metaObject()->className()) != className)
        return fail(QStringLiteral("the form loader made a %1").arg(QString::fromLatin1(widget->metaObject()->className())));
    delete widget;
    return 0;
}
