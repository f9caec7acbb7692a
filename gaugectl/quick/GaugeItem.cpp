#include "gaugectl/quick/GaugeItem.h"

#include "gaugectl/quick/GaugeItemAccessible.h"
#include "gaugectl/quick/GaugeItemPrivate.h"
#include "gaugectl/quick/ReadoutNode.h"

#include "gaugectl/core/GaugeRenderer.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMatrix4x4>
#include <QQmlContext>
#include <QQmlEngine>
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
#include <functional>
#include <string>
#include <vector>

namespace gaugectl {

namespace {

// Qt's raster engine hands a blend of more than this many spans to its thread pool; and the
// device rows of a band of the scene where that would happen (see Node).
constexpr int kParallelSpans = 96;
constexpr int kRowsPerBand = 64;

// Calls back when the application's palette changes: an item has no palette of its own in the
// public API, and follows the application's.
class ApplicationPaletteWatch : public QObject {
public:
    explicit ApplicationPaletteWatch(std::function<void()> changed)
        : m_changed(std::move(changed))
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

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

// The item's scene: the static layers, each needle's shadow and body each in a transform that
// turns it, clipped to the item as the renderer clips them, and the cap over them.
//
// Drawn by the software back end, the scene may be cut into bands of device rows. That back end
// paints with Qt's raster engine, which hands a blend of more than kParallelSpans spans (one or
// more a device row, as the repainted region is the needle's old and new places) to its thread
// pool; for a needle that costs far more than it saves. Where the needle may stand taller than
// that, each band of the static layers is an image node of its own rows, and each band holds a
// turning copy of the needle clipped to it; a frame then draws the copies of the bands the needle
// crosses. Where it is not, one band would only add copies to draw.
class Node : public QSGNode {
public:
    Node(QQuickWindow& window, const GaugeImageCache::Images& images, int serial, int bandRows, bool withReadout)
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
        if (withReadout) {
            m_readout = new ReadoutNode;
            appendChildNode(m_readout);
        }
        m_turns.resize(images.needles.size());
        for (size_t n = 0; n < images.needles.size(); ++n) {
            const GaugeImageCache::NeedleImages& needle = images.needles[n];
            const QRectF shadowRect = placed(needle.shadow, needle.origin);
            const QRectF bodyRect = placed(needle.body, needle.origin);
            QSGTexture* shadow = texture(window, needle.shadow);
            QSGTexture* body = texture(window, needle.body);
            for (const QRectF& band : bands) {
                auto* clip = new QSGClipNode;
                auto* outline = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
                QSGGeometry::updateRectGeometry(outline, band);
                clip->setGeometry(outline);
                clip->setFlag(QSGNode::OwnsGeometry);
                clip->setIsRectangular(true);
                clip->setClipRect(band);
                Turn turn{new QSGTransformNode, new QSGTransformNode};
                turn.shadow->appendChildNode(imageNode(window, shadow, needle.shadow, shadowRect, shadowRect, QSGTexture::Linear));
                turn.needle->appendChildNode(imageNode(window, body, needle.body, bodyRect, bodyRect, QSGTexture::Linear));
                clip->appendChildNode(turn.shadow);
                clip->appendChildNode(turn.needle);
                appendChildNode(clip);
                m_turns[n].push_back(turn);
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
    // The readout over the static layers; null where the look has none.
    ReadoutNode* readout() const { return m_readout; }

    // The device rows of a band for the images, or 0 for the scene in one piece: bands where a
    // needle with its shadow, turned to any angle, may stand taller than kParallelSpans rows.
    static int bandRows(const QQuickWindow& window, const GaugeImageCache::Images& images,
                        const GaugeImageCache::NeedlePlacement& placement)
    {
        if (window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
            return 0;
        for (size_t n = 0; n < images.needles.size() && n < placement.needles.size(); ++n) {
            const GaugeImageCache::NeedleImages& needle = images.needles[n];
            const QRectF frame = placed(needle.shadow, needle.origin).united(placed(needle.body, needle.origin));
            const QPointF shadow = placement.needles[n].shadowOffset;
            const double tallest = std::hypot(frame.width(), frame.height()) + std::hypot(shadow.x(), shadow.y());
            if (tallest * images.staticLayers.devicePixelRatio() > kParallelSpans)
                return kRowsPerBand;
        }
        return 0;
    }

    // Turns the needle at index: only its matrices change.
    void turn(const GaugeImageCache::NeedlePlacement& placement, size_t index, double angle)
    {
        Turns& turns = m_turns.at(index);
        if (angle == turns.angle)
            return;
        turns.angle = angle;
        const QPointF pivot = placement.pivot();
        const QMatrix4x4 shadow = turnAbout(pivot + placement.needles.at(index).shadowOffset, angle);
        const QMatrix4x4 needle = turnAbout(pivot, angle);
        for (const Turn& turn : turns) {
            turn.shadow->setMatrix(shadow);
            turn.needle->setMatrix(needle);
        }
    }

private:
    struct Turn {
        QSGTransformNode* shadow;
        QSGTransformNode* needle;
    };
    // One needle's turns, one for each band, and the angle they stand at.
    struct Turns : std::vector<Turn> {
        double angle = std::nan("");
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
    ReadoutNode* m_readout = nullptr;   // a child
    std::vector<std::unique_ptr<QSGTexture>> m_textures;
    std::vector<Turns> m_turns;   // one for each needle
};

} // namespace

GaugeItem::GaugeItem(QQuickItem* parent)
    : QQuickItem(parent)
    , d(std::make_unique<GaugeItemPrivate>(*this))
{
    setFlag(ItemHasContents);
    GaugeItemAccessible::installFactory();
    GaugeItemAccessible::track(this);
    d->cache->setPalette(QGuiApplication::palette());
    d->paletteWatch = std::make_unique<ApplicationPaletteWatch>([this] {
        if (d->cache->setPalette(QGuiApplication::palette()))
            update();
    });
}

GaugeItem::~GaugeItem()
{
    GaugeItemAccessible::untrack(this);
}

void GaugeItemPrivate::apply(GaugeModel::Changes changes)
{
    if (changes & GaugeModel::RendererChanged) {
        // A new look drops the images of the one before.
        cache->setRenderer(model.renderer());
        QSizeF implicit(0, 0);
        if (const GaugeRenderer* shown = renderer()) {
            if (const auto* root = shown->state().findByKind(gaugectl::format::kKindRoot)) {
                if (const auto* p = std::get_if<gaugectl::format::RootPayload>(&root->payload))
                    implicit = QSizeF(std::lround(p->width), std::lround(p->height));
            }
        }
        q.setImplicitSize(implicit.width(), implicit.height());
    }
    if (changes != GaugeModel::NoChange)
        q.update();
    // No accessibility event for a value: a meter's value is read on demand. Only the entry into a
    // warning or critical zone is announced, and that rarely.
    if (model.emitChanges(q, changes))
        announceZone();
}

void GaugeItemPrivate::announceZone()
{
    // As the widget does: Qt's AT-SPI bridge before 6.8 drops Alert events, but passes a change of
    // the description on, and screen readers speak the new description of the focused object.
    ++announcements;
    // An item not in the tree (no attached object yet, or one the QML says to ignore) tells nothing.
    if (!QAccessible::isActive() || !accessibleAttached || accessibleAttached->property("ignored").toBool())
        return;
    QAccessibleEvent event(&q, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

QString GaugeItemPrivate::resolved(const QString& look) const
{
    // Paths and URLs that stand on their own are read as they are.
    if (look.isEmpty() || look.startsWith(QLatin1Char(':')) || look.startsWith(QLatin1Char('/')))
        return look;
    if (!QUrl(look).isRelative())
        return look;
    const QQmlContext* context = qmlContext(&q);
    if (!context)
        return look;
    // The name is a path, whatever it holds ('#', '?', '%'); beside a document that came over
    // the network the look would be too, and is refused as such.
    QUrl path;
    path.setPath(look, QUrl::DecodedMode);
    return context->resolvedUrl(path).toString(QUrl::FullyEncoded);
}

bool GaugeItem::load(const QByteArray& look)
{
    const GaugeModel::Read read = GaugeModel::readBytes(look);
    d->apply(d->model.show(read, QString()));
    return read.renderer != nullptr;
}

bool GaugeItem::load(QIODevice* device)
{
    const GaugeModel::Read read = GaugeModel::readDevice(device);
    d->apply(d->model.show(read, QString()));
    return read.renderer != nullptr;
}

void GaugeItem::setLook(const QString& look)
{
    d->apply(d->model.setLook(look, d->resolved(look)));
}

void GaugeItem::setNeedle(const QString& needle)
{
    d->apply(d->model.setNeedle(needle));
}

void GaugeItem::setValue(double value)
{
    d->apply(d->model.setValue(value));
}

bool GaugeItem::setNeedleValue(const QString& instanceName, double value)
{
    const std::optional<GaugeModel::Changes> changes = d->model.setNeedleValue(instanceName.toStdString(), value);
    if (!changes)
        return false;
    d->apply(*changes);
    return true;
}

std::optional<double> GaugeItem::displayedNeedleValue(const QString& instanceName) const
{
    return d->model.displayedNeedleValue(instanceName.toStdString());
}

double GaugeItem::displayedValue() const
{
    return d->model.displayedValue();
}

static_assert(int(GaugeItem::LookMotion) == GaugeModel::LookMotion && int(GaugeItem::ImmediateMotion) == GaugeModel::ImmediateMotion
              && int(GaugeItem::DampedMotion) == GaugeModel::DampedMotion && int(GaugeItem::EasedMotion) == GaugeModel::EasedMotion);

GaugeItem::Motion GaugeItem::motion() const
{
    return static_cast<Motion>(d->model.motion());
}

void GaugeItem::setMotion(Motion motion)
{
    d->apply(d->model.setMotion(motion));
}

int GaugeItem::motionTime() const
{
    return d->model.motionTime();
}

void GaugeItem::setMotionTime(int milliseconds)
{
    d->apply(d->model.setMotionTime(milliseconds));
}

void GaugeItem::resetPeaks()
{
    d->apply(d->model.resetPeaks());
}

QString GaugeItem::look() const
{
    return d->model.look();
}

QString GaugeItem::needle() const
{
    return d->model.needle();
}

double GaugeItem::value() const
{
    return d->model.value();
}

bool GaugeItem::isLoaded() const
{
    return d->model.isLoaded();
}

QString GaugeItem::error() const
{
    return d->model.error();
}

std::optional<double> GaugeItem::needleValue(const QString& instanceName) const
{
    return d->model.needleValue(instanceName.toStdString());
}

QStringList GaugeItem::needleNames() const
{
    return d->model.needleNames();
}

QSGNode* GaugeItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*data*/)
{
    // The images are drawn at whole logical pixels, as a widget's are.
    const QSize logical = size().toSize();
    if (!d->model.isLoaded() || logical.isEmpty() || !window()) {
        delete oldNode;
        return nullptr;
    }
    GaugeImageCache& cache = *d->cache;
    cache.ensure(logical, window()->effectiveDevicePixelRatio());
    const GaugeImageCache::Images& images = cache.images();
    const GaugeImageCache::NeedlePlacement& placement = cache.needlePlacement(logical);
    auto* node = static_cast<Node*>(oldNode);
    if (!node || node->serial() != cache.buildCount()) {
        delete node;
        node = new Node(*window(), images, cache.buildCount(), Node::bandRows(*window(), images, placement),
                        cache.renderer()->readoutNeedle().has_value());
        ++d->textureUploads;
    }
    if (ReadoutNode* readout = node->readout()) {
        const std::shared_ptr<const GaugeRenderer>& shown = cache.renderer();
        const double value = d->model.animator().displayed(*shown->readoutNeedle());
        const QImage& image = d->readout.image(shown, logical, window()->effectiveDevicePixelRatio(), value);
        readout->show(*window(), image, d->readout.origin());
    }
    // Each needle where it stands; a needle never set rests at 0, as a widget's does.
    for (size_t i = 0; i < images.needles.size(); ++i)
        node->turn(placement, i, placement.angle(d->model.animator().displayed(i)));
    return node;
}

QObject* GaugeItemPrivate::attachAccessible()
{
    return GaugeItemAccessible::attach(q);
}

void GaugeItem::componentComplete()
{
    QQuickItem::componentComplete();
    // Declared in QML: seen by assistive technology as Qt Quick's own items are, whether or not it
    // listens yet.
    GaugeItemAccessible::attach(*this);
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
    // Made in C++ outside any QML: seen once it is in a window while assistive technology listens
    // (or, where it is in one first, once assistive technology starts to listen).
    if (change == ItemSceneChange && data.window && QAccessible::isActive())
        GaugeItemAccessible::attach(*this);
}

} // namespace gaugectl
