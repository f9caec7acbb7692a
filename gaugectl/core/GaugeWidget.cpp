#include "gaugectl/core/GaugeWidget.h"

#include "gaugectl/core/GaugeAccessible.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/core/Painting.h"
#include "gaugectl/format/GaugeStream.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace gaugectl {

namespace {

// Qt's raster engine hands a blend of more than about 96 spans to its thread pool, which on a
// busy machine with few cores costs far more than it saves for a needle; a turned image blitted
// without antialiasing gives one span per device row, so it is blitted in bands of this many rows.
constexpr int kRowsPerBlend = 64;

// The device-pixel rectangle that covers a logical rectangle.
QRect deviceCover(const QRectF& logical, double dpr)
{
    const int left = static_cast<int>(std::floor(logical.left() * dpr));
    const int top = static_cast<int>(std::floor(logical.top() * dpr));
    const int right = static_cast<int>(std::ceil(logical.right() * dpr));
    const int bottom = static_cast<int>(std::ceil(logical.bottom() * dpr));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

GaugeWidget::GaugeWidget(QWidget* parent)
    : QWidget(parent)
{
    GaugeAccessible::installFactory();
}

GaugeWidget::~GaugeWidget() = default;

bool GaugeWidget::load(std::span<const uint8_t> stream, std::string* error)
{
    auto result = gaugefmt::readGaugeState(stream);
    if (!result) {
        if (error)
            *error = result.error().message;
        return false;
    }
    load(std::move(result).value());
    return true;
}

bool GaugeWidget::loadFile(const QString& path, std::string* error)
{
    const auto stream = readLookFile(path);
    if (!stream) {
        if (error)
            *error = stream.error().message();
        return false;
    }
    return load(stream.value(), error);
}

void GaugeWidget::load(gaugefmt::GaugeState state)
{
    m_renderer = std::make_shared<const GaugeRenderer>(std::move(state));
    m_cacheValid = false;
    m_preparation.reset();
    m_focusRing = QImage();
    m_placement.reset();
    updateGeometry();
    update();
}

bool GaugeWidget::setNeedleValue(std::string_view instanceName, double value)
{
    if (!m_renderer)
        return false;
    const gaugefmt::Element* element = m_renderer->state().findByInstanceName(std::string(instanceName));
    if (!element || element->kind != gaugefmt::kKindNeedle)
        return false;
    if (value == m_value)
        return true;
    const QRect before = needleRect(m_value);
    m_value = value;
    update(before.united(needleRect(m_value)));
    // Making the event builds the accessible interface, so only when something listens; and only for
    // the focused gauge, which a screen reader follows, not for every gauge on every tick.
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    return true;
}

QSize GaugeWidget::sizeHint() const
{
    if (m_renderer) {
        if (const auto* root = m_renderer->state().findByKind(gaugefmt::kKindRoot)) {
            if (const auto* p = std::get_if<gaugefmt::RootPayload>(&root->payload))
                return QSize(static_cast<int>(std::lround(p->width)), static_cast<int>(std::lround(p->height)));
        }
    }
    return QWidget::sizeHint();
}

const GaugeWidget::NeedlePlacement& GaugeWidget::needlePlacement() const
{
    if (!m_placement || m_placement->size != size()) {
        const QSizeF logical(size());
        m_placement = NeedlePlacement{size(), m_renderer->geometry(logical), m_renderer->needleFrame(logical),
                                      m_renderer->needleShadowOffset(logical)};
    }
    return *m_placement;
}

QRectF GaugeWidget::needleBounds(double value) const
{
    if (!m_renderer || !m_renderer->hasNeedle())
        return {};
    const NeedlePlacement& n = needlePlacement();
    return GaugeRenderer::turnedNeedleBounds(n.frame, n.shadowOffset, n.geometry.centre(), n.angle(value))
        .intersected(QRectF(rect()));
}

QRect GaugeWidget::needleRect(double value) const
{
    return needleBounds(value).toAlignedRect();
}

// One background drawing of the cached images, in two steps: first what needs no fonts, then
// the text. Each step is drawn by whoever claims it: a pool thread, or the GUI thread when it
// needs the images before a pool thread has begun that step.
struct GaugeWidget::Preparation {
    enum class Step { Queued, DrawingBase, BaseDrawn, DrawingText, Done };

    std::shared_ptr<const GaugeRenderer> renderer;
    QSize size;
    double dpr = 0.0;
    std::mutex mutex;
    std::condition_variable stepped;
    Step step = Step::Queued;
    CacheImages images;

    // On a pool thread: the first step, if nobody has begun it. True when the text is left to do.
    bool drawBase()
    {
        if (!claim(Step::Queued, Step::DrawingBase))
            return false;
        CacheImages base = drawCache(*renderer, size, dpr, GaugeRenderer::StaticPart::BeneathText);
        const bool text = renderer->hasStaticText();
        finish(std::move(base), text ? Step::BaseDrawn : Step::Done);
        return text;
    }

    // On a pool thread: the second step, if nobody has begun it.
    void drawText()
    {
        if (!claim(Step::BaseDrawn, Step::DrawingText))
            return;
        CacheImages cache = takeImages();
        drawStaticText(*renderer, cache, size);
        finish(std::move(cache), Step::Done);
    }

    // On the GUI thread: the images, drawing here whatever no pool thread has begun.
    CacheImages take()
    {
        std::unique_lock lock(mutex);
        if (step == Step::Queued) {
            step = Step::Done;
            lock.unlock();
            return drawCache(*renderer, size, dpr, GaugeRenderer::StaticPart::All);
        }
        stepped.wait(lock, [this] { return step != Step::DrawingBase; });
        if (step == Step::BaseDrawn) {
            step = Step::DrawingText;
            CacheImages cache = std::move(images);
            lock.unlock();
            drawStaticText(*renderer, cache, size);
            return cache;
        }
        stepped.wait(lock, [this] { return step == Step::Done; });
        return std::move(images);
    }

private:
    bool claim(Step from, Step to)
    {
        const std::lock_guard lock(mutex);
        if (step != from)
            return false;
        step = to;
        return true;
    }

    CacheImages takeImages()
    {
        const std::lock_guard lock(mutex);
        return std::move(images);
    }

    void finish(CacheImages drawn, Step next)
    {
        const std::lock_guard lock(mutex);
        images = std::move(drawn);
        step = next;
        stepped.notify_all();
    }
};

// The preparations waiting for a pool thread. They are drawn by one pool thread fewer than there
// are cores, so that the GUI thread keeps a core while it sets up and paints the window, and in an
// order that suits a window of gauges being set up:
// - the latest first, since the GUI thread paints the gauges in the order they were made and draws
//   for itself the ones no pool thread has begun;
// - every first step before any text, so that the pool works on while the desktop's fonts are
//   still being read on the GUI thread, which text would have to wait for.
// A preparation whose widget has let it go is passed over.
class GaugeWidget::PreparationQueue {
public:
    using Shared = std::shared_ptr<Preparation>;

    static PreparationQueue& instance()
    {
        // Never destroyed: a pool thread may still be leaving drain() as the program ends.
        static auto* queue = new PreparationQueue;
        return *queue;
    }

    void addBase(const Shared& p) { add(m_bases, p); }
    void addText(const Shared& p) { add(m_texts, p); }

private:
    using List = std::deque<std::weak_ptr<Preparation>>;

    void add(List& list, const Shared& p)
    {
        const std::lock_guard lock(m_mutex);
        list.push_back(p);
        if (m_drainers < std::max(1, QThread::idealThreadCount() - 1)) {
            ++m_drainers;
            QThreadPool::globalInstance()->start([this] { drain(); });
        }
    }

    void drain()
    {
        for (;;) {
            Shared p;
            bool base = false;
            {
                const std::lock_guard lock(m_mutex);
                if (!m_bases.empty()) {
                    p = m_bases.back().lock();
                    m_bases.pop_back();
                    base = true;
                } else if (!m_texts.empty()) {
                    p = m_texts.front().lock();
                    m_texts.pop_front();
                } else {
                    --m_drainers;
                    return;
                }
            }
            if (!p)
                continue;
            if (!base)
                p->drawText();
            else if (p->drawBase())
                addText(p);
        }
    }

    std::mutex m_mutex;
    List m_bases;
    List m_texts;
    int m_drainers = 0;
};

void GaugeWidget::prepareCache()
{
    const double dpr = devicePixelRatioF();
    if (!m_renderer || size().isEmpty() || (m_cacheValid && size() == m_cacheSize && dpr == m_cacheDpr))
        return;
    if (m_preparation && m_preparation->size == size() && m_preparation->dpr == dpr)
        return;
    m_preparation = std::make_shared<Preparation>();
    m_preparation->renderer = m_renderer;
    m_preparation->size = size();
    m_preparation->dpr = dpr;
    PreparationQueue::instance().addBase(m_preparation);
}

void GaugeWidget::drawStaticText(const GaugeRenderer& renderer, CacheImages& cache, const QSize& size)
{
    QPainter painter(&cache.staticLayers);
    renderer.paintStatic(painter, QSizeF(size), GaugeRenderer::StaticPart::FromText);
}

GaugeWidget::CacheImages GaugeWidget::drawCache(const GaugeRenderer& renderer, const QSize& size, double dpr,
                                                GaugeRenderer::StaticPart part)
{
    CacheImages cache;
    const QSizeF logical(size);
    cache.staticLayers = QImage(deviceCover(QRectF(QPointF(0, 0), logical), dpr).size(), QImage::Format_ARGB32_Premultiplied);
    cache.staticLayers.setDevicePixelRatio(dpr);
    cache.staticLayers.fill(Qt::transparent);
    {
        QPainter painter(&cache.staticLayers);
        renderer.paintStatic(painter, logical, part);
    }

    const QRect capPixels = deviceCover(renderer.capBounds(logical), dpr);
    cache.capOrigin = QPointF(capPixels.topLeft()) / dpr;
    cache.cap = QImage(capPixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    cache.cap.setDevicePixelRatio(dpr);
    cache.cap.fill(Qt::transparent);
    {
        QPainter painter(&cache.cap);
        painter.translate(-cache.capOrigin);
        renderer.paintCap(painter, logical);
    }

    const QRect framePixels = deviceCover(renderer.needleFrame(logical), dpr);
    cache.needleOrigin = QPointF(framePixels.topLeft()) / dpr;
    for (const auto part : {GaugeRenderer::NeedlePart::Body, GaugeRenderer::NeedlePart::Shadow}) {
        QImage& image = part == GaugeRenderer::NeedlePart::Body ? cache.needle : cache.needleShadow;
        image = QImage(framePixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-cache.needleOrigin);
        renderer.paintNeedleFrame(painter, logical, part);
    }
    return cache;
}

void GaugeWidget::ensureCache(const QSize& size, double dpr)
{
    if (m_cacheValid && size == m_cacheSize && dpr == m_cacheDpr)
        return;
    if (m_preparation && m_preparation->size == size && m_preparation->dpr == dpr)
        m_cache = m_preparation->take();
    else
        m_cache = drawCache(*m_renderer, size, dpr, GaugeRenderer::StaticPart::All);
    m_preparation.reset();
    m_cacheSize = size;
    m_cacheDpr = dpr;
    m_cacheValid = true;
    ++m_cacheBuilds;
}

void GaugeWidget::paintGauge(QPainter& painter, const QRect& exposed)
{
    if (!m_renderer)
        return;
    const QRect area = exposed.intersected(rect());
    if (area.isEmpty())
        return;
    const double dpr = paint::devicePixelRatio(painter);
    ensureCache(size(), dpr);

    const QRect source = deviceCover(QRectF(area), dpr).intersected(m_cache.staticLayers.rect());
    painter.drawImage(QRectF(QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), m_cache.staticLayers, QRectF(source));

    const QRectF needle = needleBounds(m_value);
    if (needle.intersects(area)) {
        painter.save();
        if (!QRectF(area).contains(needle))
            painter.setClipRect(area, Qt::IntersectClip);
        const NeedlePlacement& n = needlePlacement();
        const double angle = n.angle(m_value);
        drawTurned(painter, m_cache.needleShadow, n.geometry.centre() + n.shadowOffset, angle);
        drawTurned(painter, m_cache.needle, n.geometry.centre(), angle);
        painter.restore();
    }

    // Only the part of the cap inside the exposed area, so that its soft edge is never laid twice.
    const QRect capPixels = QRect(deviceCover(QRectF(m_cache.capOrigin, QSizeF(m_cache.cap.size()) / dpr), dpr));
    const QRect capPart = capPixels.intersected(deviceCover(QRectF(area), dpr));
    if (!capPart.isEmpty()) {
        painter.drawImage(QRectF(QPointF(capPart.topLeft()) / dpr, QSizeF(capPart.size()) / dpr), m_cache.cap,
                          QRectF(capPart.translated(-capPixels.topLeft())));
    }

    if (showsFocus()) {
        ensureFocusRing(size(), dpr);
        painter.drawImage(QRectF(QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), m_focusRing, QRectF(source));
    }
}

void GaugeWidget::ensureFocusRing(const QSize& size, double dpr)
{
    const QRgb colour = m_renderer->focusColour().rgba();
    if (!m_focusRing.isNull() && size == m_focusRingSize && dpr == m_focusRing.devicePixelRatio() && colour == m_focusRingColour)
        return;
    const QSizeF logical(size);
    m_focusRing = QImage(deviceCover(QRectF(QPointF(0, 0), logical), dpr).size(), QImage::Format_ARGB32_Premultiplied);
    m_focusRing.setDevicePixelRatio(dpr);
    m_focusRing.fill(Qt::transparent);
    QPainter painter(&m_focusRing);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring's outer edge lies on the gauge's, so it stays within the widget where the dial fills it.
    painter.strokePath(m_renderer->outline(logical, look::kFocusRingWidth / 2),
                       QPen(QColor::fromRgba(colour), look::kFocusRingWidth));
    m_focusRingSize = size;
    m_focusRingColour = colour;
}

void GaugeWidget::drawTurned(QPainter& painter, const QImage& image, const QPointF& pivot, double angle) const
{
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(angle);
    const QRectF logical(m_cache.needleOrigin, QSizeF(image.size()) / image.devicePixelRatio());
    const QRectF covered = turn.mapRect(logical);
    const double dpr = paint::devicePixelRatio(painter);
    const double band = kRowsPerBlend / dpr;
    // The image's own edges are antialiased and transparent, so its outline needs none: filtered
    // sampling gives smooth edges, and the blit stays one span per row.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QTransform base = painter.transform();
    const int bands = std::max(1, static_cast<int>(std::ceil(covered.height() / band)));
    for (int i = 0; i < bands; ++i) {
        const double top = covered.top() + i * band;
        const bool banded = covered.height() > band;
        if (banded) {
            painter.save();
            painter.setClipRect(QRectF(covered.left() - 1, top, covered.width() + 2, band), Qt::IntersectClip);
        }
        painter.setTransform(turn * base);
        painter.drawImage(m_cache.needleOrigin, image);
        painter.setTransform(base);
        if (banded)
            painter.restore();
    }
}

void GaugeWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintGauge(painter, event->rect());
}

bool GaugeWidget::showsFocus() const
{
    return m_keyboardFocus && hasFocus() && m_renderer;
}

void GaugeWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // As Qt's own widgets do, the ring shows where the focus came from the keyboard, and stays
    // when the window or a popup hands the focus back.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_keyboardFocus = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        break;
    default:
        m_keyboardFocus = false;
        break;
    }
    update();   // the ring runs round the whole gauge
}

void GaugeWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Only the gauge with the focus keeps a ring image.
    m_focusRing = QImage();
    update();
}

} // namespace gaugectl
