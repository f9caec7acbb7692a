#include "gaugectl/core/GaugeImageCache.h"

#include "gaugectl/core/Painting.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace gaugectl {

namespace {

using Images = GaugeImageCache::Images;

// The images with the static layers in full or only beneath the text; drawStaticText adds the rest.
Images drawImages(const GaugeRenderer& renderer, const QSize& size, double dpr, GaugeRenderer::StaticPart part)
{
    Images images;
    const QSizeF logical(size);
    images.staticLayers = QImage(paint::deviceCover(QRectF(QPointF(0, 0), logical), dpr).size(),
                                 QImage::Format_ARGB32_Premultiplied);
    images.staticLayers.setDevicePixelRatio(dpr);
    images.staticLayers.fill(Qt::transparent);
    {
        QPainter painter(&images.staticLayers);
        renderer.paintStatic(painter, logical, part);
    }

    const QRect capPixels = paint::deviceCover(renderer.capBounds(logical), dpr);
    images.capOrigin = QPointF(capPixels.topLeft()) / dpr;
    images.cap = QImage(capPixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    images.cap.setDevicePixelRatio(dpr);
    images.cap.fill(Qt::transparent);
    {
        QPainter painter(&images.cap);
        painter.translate(-images.capOrigin);
        renderer.paintCap(painter, logical);
    }

    const QRect framePixels = paint::deviceCover(renderer.needleFrame(logical), dpr);
    images.needleOrigin = QPointF(framePixels.topLeft()) / dpr;
    for (const auto part : {GaugeRenderer::NeedlePart::Body, GaugeRenderer::NeedlePart::Shadow}) {
        QImage& image = part == GaugeRenderer::NeedlePart::Body ? images.needle : images.needleShadow;
        image = QImage(framePixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-images.needleOrigin);
        renderer.paintNeedleFrame(painter, logical, part);
    }
    return images;
}

void drawStaticText(const GaugeRenderer& renderer, Images& images, const QSize& size)
{
    QPainter painter(&images.staticLayers);
    renderer.paintStatic(painter, QSizeF(size), GaugeRenderer::StaticPart::FromText);
}

} // namespace

// One background drawing of the images, in two steps: first what needs no fonts, then the text.
// Each step is drawn by whoever claims it: a pool thread, or the cache's thread when it needs the
// images before a pool thread has begun that step.
struct GaugeImageCache::Preparation {
    enum class Step { Queued, DrawingBase, BaseDrawn, DrawingText, Done };

    std::shared_ptr<const GaugeRenderer> renderer;
    QSize size;
    double dpr = 0.0;
    std::mutex mutex;
    std::condition_variable stepped;
    Step step = Step::Queued;
    Images images;

    bool isFor(const QSize& s, double d) const { return size == s && dpr == d; }

    // On a pool thread: the first step, if nobody has begun it. True when the text is left to do.
    bool drawBase()
    {
        if (!claim(Step::Queued, Step::DrawingBase))
            return false;
        Images base = drawImages(*renderer, size, dpr, GaugeRenderer::StaticPart::BeneathText);
        const bool text = renderer->hasStaticText();
        finish(std::move(base), text ? Step::BaseDrawn : Step::Done);
        return text;
    }

    // On a pool thread: the second step, if nobody has begun it.
    void drawText()
    {
        if (!claim(Step::BaseDrawn, Step::DrawingText))
            return;
        Images drawn = takeImages();
        drawStaticText(*renderer, drawn, size);
        finish(std::move(drawn), Step::Done);
    }

    // On the cache's thread: the images, drawing here whatever no pool thread has begun.
    Images take()
    {
        std::unique_lock lock(mutex);
        if (step == Step::Queued) {
            step = Step::Done;
            lock.unlock();
            return drawImages(*renderer, size, dpr, GaugeRenderer::StaticPart::All);
        }
        stepped.wait(lock, [this] { return step != Step::DrawingBase; });
        if (step == Step::BaseDrawn) {
            step = Step::DrawingText;
            Images drawn = std::move(images);
            lock.unlock();
            drawStaticText(*renderer, drawn, size);
            return drawn;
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

    Images takeImages()
    {
        const std::lock_guard lock(mutex);
        return std::move(images);
    }

    void finish(Images drawn, Step next)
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
// A preparation whose cache has let it go is passed over.
class GaugeImageCache::PreparationQueue {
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

GaugeImageCache::GaugeImageCache() = default;

GaugeImageCache::~GaugeImageCache() = default;

void GaugeImageCache::setRenderer(std::shared_ptr<const GaugeRenderer> renderer)
{
    m_renderer = std::move(renderer);
    m_valid = false;
    m_preparation.reset();
    m_placement.reset();
}

bool GaugeImageCache::isCurrent(const QSize& size, double dpr) const
{
    return m_valid && size == m_size && dpr == m_dpr;
}

void GaugeImageCache::prepare(const QSize& size, double dpr)
{
    if (!m_renderer || size.isEmpty() || isCurrent(size, dpr))
        return;
    if (m_preparation && m_preparation->isFor(size, dpr))
        return;
    m_preparation = std::make_shared<Preparation>();
    m_preparation->renderer = m_renderer;
    m_preparation->size = size;
    m_preparation->dpr = dpr;
    PreparationQueue::instance().addBase(m_preparation);
}

void GaugeImageCache::ensure(const QSize& size, double dpr)
{
    if (isCurrent(size, dpr))
        return;
    if (m_preparation && m_preparation->isFor(size, dpr))
        m_images = m_preparation->take();
    else
        m_images = drawImages(*m_renderer, size, dpr, GaugeRenderer::StaticPart::All);
    m_preparation.reset();
    m_size = size;
    m_dpr = dpr;
    m_valid = true;
    ++m_builds;
}

const GaugeImageCache::NeedlePlacement& GaugeImageCache::needlePlacement(const QSize& size) const
{
    if (!m_placement || m_placement->size != size) {
        const QSizeF logical(size);
        m_placement = NeedlePlacement{size, m_renderer->geometry(logical), m_renderer->needleFrame(logical),
                                      m_renderer->needleShadowOffset(logical)};
    }
    return *m_placement;
}

QRectF GaugeImageCache::needleBounds(const QSize& size, double value) const
{
    if (!m_renderer || !m_renderer->hasNeedle())
        return {};
    const NeedlePlacement& n = needlePlacement(size);
    return GaugeRenderer::turnedNeedleBounds(n.frame, n.shadowOffset, n.pivot(), n.angle(value))
        .intersected(QRectF(QPointF(0, 0), QSizeF(size)));
}

} // namespace gaugectl
