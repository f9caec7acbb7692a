#include "gaugectl/quick/GaugeItem.h"

#include "gaugectl/core/GaugeImageCache.h"
#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"

#include <QImage>
#include <QMatrix4x4>
#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometry>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTransformNode>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gaugectl {

namespace {

// The gauge a look file describes, a stream or its JSON text, or nullptr with the reason in error.
std::shared_ptr<const GaugeRenderer> rendererFromFile(const QString& fileName, QString& error)
{
    const auto stream = readLookFile(fileName);
    if (!stream) {
        // The look names the file already; the reason need not name it again.
        const LookJsonError& e = stream.error();
        error = QString::fromStdString(e.rule == LookJsonRule::Unreadable
                                           ? std::string(lookJsonRuleName(e.rule)) + ": " + e.detail
                                           : e.message());
        return nullptr;
    }
    const auto state = gaugectl::format::readGaugeState(stream.value());
    if (!state) {
        error = QString::fromStdString(state.error().message);
        return nullptr;
    }
    return std::make_shared<const GaugeRenderer>(state.value());
}

// The name a look is read from: file: URLs become paths and qrc: URLs resource paths; plain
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

// Qt's raster engine hands a blend of more than this many spans to its thread pool; and the
// device rows of a band of the scene where that would happen (see GaugeItem::Node).
constexpr int kParallelSpans = 96;
constexpr int kRowsPerBand = 64;

QMatrix4x4 turnAbout(const QPointF& pivot, double angle)
{
    QMatrix4x4 m;
    m.translate(static_cast<float>(pivot.x()), static_cast<float>(pivot.y()));
    m.rotate(static_cast<float>(angle), 0, 0, 1);
    return m;
}

// Where an image of the cache lies, in logical pixels of its frame (the item's, or the needle's
// own with the pivot at the origin).
QRectF placed(const QImage& image, const QPointF& origin = {})
{
    return { origin, QSizeF(image.size()) / image.devicePixelRatio() };
}

} // namespace

// The item's scene: the static layers, the needle's shadow and the needle each in a transform
// that turns it, clipped to the item as the renderer clips them, and the cap over them.
//
// Drawn by the software back end, the scene may be cut into bands of device rows. That back end
// paints with Qt's raster engine, which hands a blend of more than kParallelSpans spans (one or
// more a device row, as the repainted region is the needle's old and new places) to its thread
// pool; for a needle that costs far more than it saves. Where the needle may stand taller than
// that, each band of the static layers is an image node of its own rows, and each band holds a
// turning copy of the needle clipped to it; a frame then draws the copies of the bands the needle
// crosses. Where it is not, one band would only add copies to draw.
class GAUGEQUICK_NO_EXPORT GaugeItem::Node : public QSGNode {
public:
    Node(QQuickWindow& window, const GaugeImageCache::Images& images, bool hasNeedle, int serial, int bandRows)
        : m_serial(serial)
    {
        const double dpr = images.staticLayers.devicePixelRatio();
        const QRectF bounds = placed(images.staticLayers);
        std::vector<QRectF> bands;
        const double step = bandRows > 0 ? bandRows / dpr : bounds.height();
        const int count = std::max(1, static_cast<int>(std::ceil(bounds.height() / step)));
        for (int i = 0; i < count; ++i) {
            const double top = i * step;
            bands.emplace_back(0, top, bounds.width(), std::min(step, bounds.height() - top));
        }

        QSGTexture* face = texture(window, images.staticLayers);
        for (const QRectF& band : bands)
            appendChildNode(imageNode(window, face, images.staticLayers, bounds, band, QSGTexture::Nearest));
        if (hasNeedle) {
            const QRectF shadowRect = placed(images.needleShadow, images.needleOrigin);
            const QRectF needleRect = placed(images.needle, images.needleOrigin);
            QSGTexture* shadow = texture(window, images.needleShadow);
            QSGTexture* needle = texture(window, images.needle);
            for (const QRectF& band : bands) {
                auto* clip = new QSGClipNode;
                auto* outline = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
                QSGGeometry::updateRectGeometry(outline, band);
                clip->setGeometry(outline);
                clip->setFlag(QSGNode::OwnsGeometry);
                clip->setIsRectangular(true);
                clip->setClipRect(band);
                Turn turn{new QSGTransformNode, new QSGTransformNode};
                turn.shadow->appendChildNode(imageNode(window, shadow, images.needleShadow, shadowRect, shadowRect, QSGTexture::Linear));
                turn.needle->appendChildNode(imageNode(window, needle, images.needle, needleRect, needleRect, QSGTexture::Linear));
                clip->appendChildNode(turn.shadow);
                clip->appendChildNode(turn.needle);
                appendChildNode(clip);
                m_turns.push_back(turn);
            }
        }
        const QRectF capRect = placed(images.cap, images.capOrigin);
        appendChildNode(imageNode(window, texture(window, images.cap), images.cap, capRect, capRect, QSGTexture::Nearest));
    }

    ~Node() override
    {
        // The image nodes go before the textures they show.
        while (QSGNode* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    int serial() const { return m_serial; }

    // The device rows of a band for the images, or 0 for the scene in one piece: bands where the
    // needle with its shadow, turned to any angle, may stand taller than kParallelSpans rows.
    static int bandRows(const QQuickWindow& window, const GaugeImageCache::Images& images,
                        const GaugeImageCache::NeedlePlacement& placement, bool hasNeedle)
    {
        if (window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software || !hasNeedle)
            return 0;
        const QRectF frame = placed(images.needleShadow, images.needleOrigin).united(placed(images.needle, images.needleOrigin));
        const QPointF shadow = placement.shadowOffset;
        const double tallest = std::hypot(frame.width(), frame.height()) + std::hypot(shadow.x(), shadow.y());
        return tallest * images.staticLayers.devicePixelRatio() > kParallelSpans ? kRowsPerBand : 0;
    }

    // Moves the needle: only the matrices change.
    void turn(const GaugeImageCache::NeedlePlacement& placement, double angle)
    {
        if (angle == m_angle)
            return;
        m_angle = angle;
        const QPointF pivot = placement.pivot();
        const QMatrix4x4 shadow = turnAbout(pivot + placement.shadowOffset, angle);
        const QMatrix4x4 needle = turnAbout(pivot, angle);
        for (const Turn& turn : m_turns) {
            turn.shadow->setMatrix(shadow);
            turn.needle->setMatrix(needle);
        }
    }

private:
    struct Turn {
        QSGTransformNode* shadow;
        QSGTransformNode* needle;
    };

    QSGTexture* texture(QQuickWindow& window, const QImage& image)
    {
        m_textures.emplace_back(window.createTextureFromImage(image));
        return m_textures.back().get();
    }

    // The part within area of an image that lies at rect (logical, in the image's frame).
    static QSGImageNode* imageNode(QQuickWindow& window, QSGTexture* texture, const QImage& image, const QRectF& rect,
                                   const QRectF& area, QSGTexture::Filtering filtering)
    {
        const QRectF part = rect.intersected(area);
        const double dpr = image.devicePixelRatio();
        QSGImageNode* node = window.createImageNode();
        node->setTexture(texture);
        node->setFiltering(filtering);
        node->setSourceRect(QRectF((part.topLeft() - rect.topLeft()) * dpr, part.size() * dpr));
        node->setRect(part);
        return node;
    }

    int m_serial;
    std::vector<std::unique_ptr<QSGTexture>> m_textures;
    std::vector<Turn> m_turns;
    double m_angle = std::nan("");
};

GaugeItem::GaugeItem(QQuickItem* parent)
    : QQuickItem(parent)
    , m_cache(std::make_unique<GaugeImageCache>())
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
        QString reason;
        if (fileName.isEmpty())
            reason = QStringLiteral("only files and Qt resources can hold a look");
        else
            m_renderer = rendererFromFile(fileName, reason);
        if (!m_renderer)
            m_lookError = QStringLiteral("%1: %2").arg(m_look, reason);
    }
    // A new look drops the images of the one before.
    m_cache->setRenderer(m_renderer);

    QSizeF implicit(0, 0);
    if (m_renderer) {
        if (const auto* root = m_renderer->state().findByKind(gaugectl::format::kKindRoot)) {
            if (const auto* p = std::get_if<gaugectl::format::RootPayload>(&root->payload))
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
        for (const gaugectl::format::Element& e : m_renderer->state().elements)
            m_needleFound = m_needleFound || (e.kind == gaugectl::format::kKindNeedle && (name.empty() || e.instanceName == name));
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

int GaugeItem::imageDrawCount() const
{
    return m_cache->buildCount();
}

QSGNode* GaugeItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*data*/)
{
    // The images are drawn at whole logical pixels, as a widget's are.
    const QSize logical = size().toSize();
    if (!m_renderer || logical.isEmpty() || !window()) {
        delete oldNode;
        return nullptr;
    }
    m_cache->ensure(logical, window()->effectiveDevicePixelRatio());
    const GaugeImageCache::Images& images = m_cache->images();
    const GaugeImageCache::NeedlePlacement& placement = m_cache->needlePlacement(logical);
    auto* node = static_cast<Node*>(oldNode);
    if (!node || node->serial() != m_cache->buildCount()) {
        delete node;
        const bool hasNeedle = m_renderer->hasNeedle();
        node = new Node(*window(), images, hasNeedle, m_cache->buildCount(),
                        Node::bandRows(*window(), images, placement, hasNeedle));
        ++m_textureUploads;
    }
    // At value where the needle is found, else at rest as a widget's needle is before any value.
    node->turn(placement, placement.angle(m_needleFound ? m_value : 0.0));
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
