#pragma once

/// @file
/// A gauge as a Qt Quick item: loads a look (a gauge state stream or its JSON text) and shows it, with its needle at value.
///
///   import VorandelGauge
///   GaugeItem { look: "qrc:/looks/speed.gauge"; value: 42 }
///
/// It draws with the widget's renderer, through the widget's image cache: the static layers, the
/// cap and the needle (upright, its shadow apart) are drawn once into images at the window's device
/// pixel ratio, at whole logical pixels, and become textures; they are drawn again only when the look, the item's size or the ratio changes. A new
/// value only turns the needle's two texture nodes about the pivot in the scene graph: nothing is
/// painted and no texture is made. The shadow turns about its own point, the pivot moved by the
/// light's offset, so that the light stays where it is as the needle turns.

#include "gaugectl/quick/GaugeQuickExport.h"

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSGNode;

namespace gaugectl {

class GaugeImageCache;
class GaugeRenderer;

/// A gauge as a Qt Quick item, the QML type GaugeItem of the module VorandelGauge: a look shown with
/// a needle at a value, its images made textures and the needle turned in the scene graph.
class GAUGEQUICK_EXPORT GaugeItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// A look: a gauge state stream or its JSON text (LookJson.h), as a file path, a file: URL, or a
    /// Qt resource as qrc:/... or :/...
    Q_PROPERTY(QString look READ look WRITE setLook NOTIFY lookChanged FINAL)
    /// The instance name of the needle the value is for; empty for the look's first needle.
    Q_PROPERTY(QString needle READ needle WRITE setNeedle NOTIFY needleChanged FINAL)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged FINAL)
    /// Why the look is not shown, or why the value has no needle to move; empty when all is well.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)

public:
    explicit GaugeItem(QQuickItem* parent = nullptr);
    ~GaugeItem() override;

    QString look() const { return m_look; }
    void setLook(const QString& look);
    QString needle() const { return m_needle; }
    void setNeedle(const QString& needle);
    double value() const { return m_value; }
    void setValue(double value);
    bool isLoaded() const { return m_renderer != nullptr; }
    QString error() const { return m_error; }

    const GaugeRenderer* renderer() const { return m_renderer.get(); }
    /// How many times the images behind the textures have been drawn, and how many sets of
    /// textures have been made from them; a value change adds to neither.
    int imageDrawCount() const;
    int textureUploadCount() const { return m_textureUploads; }

signals:
    void lookChanged();
    void needleChanged();
    void valueChanged();
    void loadedChanged();
    void errorChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    class Node;

    void loadLook();
    void updateError();

    QString m_look;
    QString m_needle;
    double m_value = 0.0;
    std::shared_ptr<const GaugeRenderer> m_renderer;
    QString m_lookError;
    bool m_needleFound = false;
    QString m_error;

    /// Read and written in updatePaintNode, while the GUI thread waits.
    std::unique_ptr<GaugeImageCache> m_cache;
    int m_textureUploads = 0;
};

} // namespace gaugectl
