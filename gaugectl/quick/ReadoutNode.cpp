/*
 * show() makes the image node when first needed, replaces its texture only under a new cache key
 * and places it on every call; a null image drops both, so the next starts afresh.
 */
#include "gaugectl/quick/ReadoutNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace gaugectl {

ReadoutNode::ReadoutNode() = default;

ReadoutNode::~ReadoutNode()
{
    // The image node goes before the texture it shows.
    if (m_image) {
        // m_texture would otherwise be destroyed before QSGNode's destructor reached its children.
        removeChildNode(m_image);
        delete m_image;
    }
}

void ReadoutNode::show(QQuickWindow& window, const QImage& image, const QPointF& origin)
{
    if (image.isNull()) {
        if (m_image) {
            removeChildNode(m_image);
            delete m_image;
            m_image = nullptr;
        }
        m_texture.reset();
        m_key = 0;
        return;
    }
    if (!m_image) {
        m_image = window.createImageNode();
        m_image->setFiltering(QSGTexture::Nearest);
        appendChildNode(m_image);
    }
    if (image.cacheKey() != m_key || !m_texture) {
        std::unique_ptr<QSGTexture> texture(window.createTextureFromImage(image));
        // The node gets the new texture before the move below frees the old one.
        m_image->setTexture(texture.get());
        m_texture = std::move(texture);
        m_key = image.cacheKey();
        m_image->setSourceRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    // Logical units here, pixels in the source rectangle: 80x40 pixels at ratio 2 cover 40x20.
    m_image->setRect(QRectF(origin, image.deviceIndependentSize()));
}

} // namespace gaugectl
