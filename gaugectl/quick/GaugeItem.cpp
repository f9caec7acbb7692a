#include "gaugectl/quick/GaugeItem.h"

#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/Painting.h"
#include "gaugectl/format/GaugeStream.h"

#include <QFile>
#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometry>
#include <QSGImageNode>
#include <QSGTransformNode>
#include <QUrl>

#include <cmath>
#include <functional>
#include <span>

namespace gaugectl {

namespace {

// The gauge a stream of bytes describes, or nullptr with the reason in error.
std::unique_ptr<const GaugeRenderer> rendererFromBytes(const QByteArray& bytes, QString& error)
{
    const auto state = gaugefmt::readGaugeState(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    if (!state) {
        error = QString::fromStdString(state.error().message);
        return nullptr;
    }
    return std::make_unique<const GaugeRenderer>(state.value());
}

// The name QFile opens for a look: file: URLs become paths and qrc: URLs resource paths; plain
// paths and :/ resource paths stay as they are. Empty for any other kind of URL.
QString lookFileName(const QString& look)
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
    return {};
}

QMatrix4x4 turnAbout(const QPointF& pivot, double angle)
{
    QMatrix4x4 m;
    m.translate(static_cast<float>(pivot.x()), static_cast<float>(pivot.y()));
    m.rotate(static_cast<float>(angle), 0, 0, 1);
    return m;
}

// One drawn layer: an image of whole device pixels and where it lies, in logical pixels of its
// frame (the item's, or the needle's own with the pivot at the origin).
struct DrawnLayer {
    QImage image;
    QRectF rect;

    // The device pixels at dpr that cover area, with paint drawing in the frame's coordinates.
    static DrawnLayer draw(const QRectF& area, double dpr, const std::function<void(QPainter&)>& paint)
    {
        const QRect pixels = paint::deviceCover(area, dpr).normalized();
        DrawnLayer layer;
        layer.rect = QRectF(QPointF(pixels.topLeft()) / dpr, QSizeF(pixels.size()) / dpr);
        layer.image = QImage(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        layer.image.setDevicePixelRatio(dpr);
        layer.image.fill(Qt::transparent);
        QPainter painter(&layer.image);
        painter.translate(-layer.rect.topLeft());
        paint(painter);
        return layer;
    }
};

} // namespace

// The images at one logical size and device pixel ratio of one look, and where the needle turns.
struct GaugeItem::Images {
    Images(const GaugeRenderer& r, const QSizeF& size, double dpr, int lookGeneration)
        : size(size)
        , dpr(dpr)
        , lookGeneration(lookGeneration)
        , geometry(r.geometry(size))
        , shadowOffset(r.needleShadowOffset(size))
        , hasNeedle(r.hasNeedle())
    {
        staticLayers = DrawnLayer::draw(QRectF(QPointF(0, 0), size), dpr, [&](QPainter& p) { r.paintStatic(p, size); });
        cap = DrawnLayer::draw(r.capBounds(size), dpr, [&](QPainter& p) { r.paintCap(p, size); });
        if (hasNeedle) {
            const QRectF frame = r.needleFrame(size);
            needle = DrawnLayer::draw(frame, dpr, [&](QPainter& p) {
                r.paintNeedleFrame(p, size, GaugeRenderer::NeedlePart::Body);
            });
            needleShadow = DrawnLayer::draw(frame, dpr, [&](QPainter& p) {
                r.paintNeedleFrame(p, size, GaugeRenderer::NeedlePart::Shadow);
            });
        }
    }

    double angle(double value) const { return geometry.angleOf(geometry.clampToScale(value)); }

    QSizeF size;
    double dpr;
    int lookGeneration;
    GaugeGeometry geometry;
    QPointF shadowOffset;
    bool hasNeedle;
    DrawnLayer staticLayers;
    DrawnLayer cap;
    DrawnLayer needle;
    DrawnLayer needleShadow;
};

// The item's scene: the static layers, the needle's shadow and the needle each in a transform
// that turns it, clipped to the item as the renderer clips them, and the cap over them.
class GaugeItem::Node : public QSGNode {
public:
    Node(QQuickWindow& window, const Images& images, int serial)
        : m_serial(serial)
    {
        appendChildNode(imageNode(window, images.staticLayers));
        if (images.hasNeedle) {
            auto* clip = new QSGClipNode;
            auto* outline = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
            const QRectF bounds(QPointF(0, 0), images.size);
            QSGGeometry::updateRectGeometry(outline, bounds);
            clip->setGeometry(outline);
            clip->setFlag(QSGNode::OwnsGeometry);
            clip->setIsRectangular(true);
            clip->setClipRect(bounds);
            m_shadowTurn = new QSGTransformNode;
            m_shadowTurn->appendChildNode(imageNode(window, images.needleShadow));
            m_needleTurn = new QSGTransformNode;
            m_needleTurn->appendChildNode(imageNode(window, images.needle));
            clip->appendChildNode(m_shadowTurn);
            clip->appendChildNode(m_needleTurn);
            appendChildNode(clip);
        }
        appendChildNode(imageNode(window, images.cap));
    }

    int serial() const { return m_serial; }

    // Moves the needle: only the two matrices change.
    void turn(const Images& images, double angle)
    {
        if (!m_needleTurn || angle == m_angle)
            return;
        m_angle = angle;
        const QPointF pivot = images.geometry.centre();
        m_shadowTurn->setMatrix(turnAbout(pivot + images.shadowOffset, angle));
        m_needleTurn->setMatrix(turnAbout(pivot, angle));
    }

private:
    static QSGImageNode* imageNode(QQuickWindow& window, const DrawnLayer& layer)
    {
        QSGImageNode* node = window.createImageNode();
        node->setTexture(window.createTextureFromImage(layer.image));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(layer.image.size())));
        node->setRect(layer.rect);
        return node;
    }

    int m_serial;
    QSGTransformNode* m_shadowTurn = nullptr;
    QSGTransformNode* m_needleTurn = nullptr;
    double m_angle = std::nan("");
};

GaugeItem::GaugeItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

GaugeItem::~GaugeItem() = default;

void GaugeItem::setLook(const QString& look)
{
    if (look == m_look)
        return;
    m_look = look;
    loadLook();
    emit lookChanged();
}

void GaugeItem::setNeedle(const QString& needle)
{
    if (needle == m_needle)
        return;
    m_needle = needle;
    updateError();
    update();
    emit needleChanged();
}

void GaugeItem::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged();
}

void GaugeItem::loadLook()
{
    const bool wasLoaded = isLoaded();
    m_renderer.reset();
    m_lookError.clear();
    if (!m_look.isEmpty()) {
        const QString fileName = lookFileName(m_look);
        QFile file(fileName);
        QString reason;
        if (fileName.isEmpty())
            reason = QStringLiteral("only files and Qt resources can hold a look");
        else if (!file.open(QIODevice::ReadOnly))
            reason = file.errorString();
        else
            m_renderer = rendererFromBytes(file.readAll(), reason);
        if (!m_renderer)
            m_lookError = QStringLiteral("%1: %2").arg(m_look, reason);
    }
    ++m_lookGeneration;

    QSizeF implicit(0, 0);
    if (m_renderer) {
        if (const auto* root = m_renderer->state().findByKind(gaugefmt::kKindRoot)) {
            if (const auto* p = std::get_if<gaugefmt::RootPayload>(&root->payload))
                implicit = QSizeF(std::lround(p->width), std::lround(p->height));
        }
    }
    setImplicitSize(implicit.width(), implicit.height());
    updateError();
    update();
    if (isLoaded() != wasLoaded)
        emit loadedChanged();
}

void GaugeItem::updateError()
{
    m_needleFound = false;
    if (m_renderer) {
        const std::string name = m_needle.toStdString();
        for (const gaugefmt::Element& e : m_renderer->state().elements)
            m_needleFound = m_needleFound || (e.kind == gaugefmt::kKindNeedle && (name.empty() || e.instanceName == name));
    }
    QString error = m_lookError;
    if (m_renderer && !m_needleFound) {
        error = m_needle.isEmpty() ? QStringLiteral("%1: the look has no needle").arg(m_look)
                                   : QStringLiteral("%1: the look has no needle named %2").arg(m_look, m_needle);
    }
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

double GaugeItem::needleAngle() const
{
    return m_images->angle(m_needleFound ? m_value : 0.0);
}

void GaugeItem::ensureImages(const QSizeF& size, double dpr)
{
    if (m_images && m_images->size == size && m_images->dpr == dpr && m_images->lookGeneration == m_lookGeneration)
        return;
    m_images = std::make_unique<Images>(*m_renderer, size, dpr, m_lookGeneration);
    ++m_imageDraws;
}

QSGNode* GaugeItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*data*/)
{
    const QSizeF logical = size();
    if (!m_renderer || logical.isEmpty() || !window()) {
        delete oldNode;
        return nullptr;
    }
    ensureImages(logical, window()->effectiveDevicePixelRatio());
    auto* node = static_cast<Node*>(oldNode);
    if (!node || node->serial() != m_imageDraws) {
        delete node;
        node = new Node(*window(), *m_images, m_imageDraws);
        ++m_textureUploads;
    }
    node->turn(*m_images, needleAngle());
    return node;
}

void GaugeItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void GaugeItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        update();
}

} // namespace gaugectl
