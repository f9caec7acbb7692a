#pragma once

// The look's readout in an item's scene: one image node over the static layers, beneath the
// needles, whose texture is made again only when the readout's image is (a new text, size or
// ratio). Internal to the library.

#include <QImage>
#include <QPointF>
#include <QSGNode>

#include <memory>

class QQuickWindow;
class QSGImageNode;
class QSGTexture;

namespace gaugectl {

class ReadoutNode : public QSGNode {
public:
    ReadoutNode();
    ~ReadoutNode() override;
    ReadoutNode(const ReadoutNode&) = delete;
    ReadoutNode& operator=(const ReadoutNode&) = delete;

    // Shows image with its top left at origin (logical); a null image shows nothing.
    void show(QQuickWindow& window, const QImage& image, const QPointF& origin);

private:
    std::unique_ptr<QSGTexture> m_texture;
    QSGImageNode* m_image = nullptr;   // a child, while an image is shown
    qint64 m_key = 0;                  // the cache key of the image shown
};

} // namespace gaugectl
