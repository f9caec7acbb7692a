#include "gaugectl/core/GaugeImageCache.h"

#include "gaugectl/core/GaugeDiskCache.h"
#include "gaugectl/core/NeedlePainter.h"
#include "gaugectl/core/PaintHelpers.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace gaugectl {

namespace {

using Images = GaugeImageCache::Images;

// Qt's raster engine hands a blend of more than about 96 spans to its thread pool, which on a
// busy machine with few cores costs far more than it saves for a needle; a turned image blitted
// without antialiasing gives one span per device row, so it is blitted in bands of this many rows.
constexpr int kRowsPerBlend = 64;

// Draws image, whose top left lies at origin in the needle's frame, turned by angle about pivot.
void drawTurned(QPainter& painter, const QImage& image, const QPointF& origin, const QPointF& pivot, double angle)
{
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(angle);
    const QRectF logical(origin, QSizeF(image.size()) / image.devicePixelRatio());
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
        painter.drawImage(origin, image);
        painter.setTransform(base);
        if (banded)
            painter.restore();
    }
}

// Tells needles apart by everything that shapes their turned images but the pivot and the angle.
std::pair<uint64_t, uint64_t> designOf(const GaugeImageCache::NeedleImages& needle, const QPointF& shadowOffset, double dpr)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QImage* image : {&needle.body, &needle.shadow}) {
        const std::array<int, 2> size{image->width(), image->height()};
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(size.data()), sizeof size));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image->constBits()), image->sizeInBytes()));
    }
    const std::array<double, 5> place{needle.origin.x(), needle.origin.y(), shadowOffset.x(), shadowOffset.y(), dpr};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(place.data()), sizeof place));
    const QByteArray digest = hash.result();
    std::pair<uint64_t, uint64_t> design;
    std::memcpy(&design.first, digest.constData(), sizeof design.first);
    std::memcpy(&design.second, digest.constData() + sizeof design.first, sizeof design.second);
    return design;
}

// Whether the two pixels from pixel on are both clear (all zero, as premultiplied transparency is).
bool clearPair(const QRgb* pixel)
{
    uint64_t pair = 0;
    std::memcpy(&pair, pixel, sizeof pair);
    return pair == 0;
}

// The first and the last of the width premultiplied pixels of row that are not clear; last is
// below first where all are. Clear pixels are skipped two at a time.
std::pair<int, int> inkedRun(const QRgb* row, int width)
{
    int first = 0;
    while (first + 1 < width && clearPair(row + first))
        first += 2;
    while (first < width && row[first] == 0)
        ++first;
    int last = width - 1;
    while (last - 1 >= first && clearPair(row + last - 1))
        last -= 2;
    while (last >= first && row[last] == 0)
        --last;
    return { first, last };
}

// The smallest rectangle of a premultiplied image outside which every pixel is clear; empty where
// all are.
QRect inkBounds(const QImage& image)
{
    int top = image.height();
    int bottom = -1;
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto [first, last] = inkedRun(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width());
        if (last < first)
            continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether every pixel of image is fully opaque.
bool opaqueThroughout(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(row, row + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return !image.isNull();
}

// What of an upright needle image a turn needs to read: its ink, and the clear pixels about it
// that a filtered sample at its edge takes in.
QRect inkPart(const QImage& image)
{
    const QRect ink = inkBounds(image);
    return ink.isEmpty() ? QRect() : ink.adjusted(-2, -2, 2, 2).intersected(image.rect());
}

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

    for (size_t index = 0; index < renderer.needleCount(); ++index) {
        GaugeImageCache::NeedleImages needle;
        const QRect framePixels = paint::deviceCover(renderer.needleFrame(logical, index), dpr);
        needle.origin = QPointF(framePixels.topLeft()) / dpr;
        for (const auto part : {GaugeRenderer::NeedlePart::Body, GaugeRenderer::NeedlePart::Shadow}) {
            QImage& image = part == GaugeRenderer::NeedlePart::Body ? needle.body : needle.shadow;
            image = QImage(framePixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(-needle.origin);
            renderer.paintNeedleFrame(painter, logical, index, part);
        }
        images.needles.push_back(std::move(needle));
    }
    return images;
}

void drawStaticText(const GaugeRenderer& renderer, Images& images, const QSize& size)
{
    QPainter painter(&images.staticLayers);
    renderer.paintStatic(painter, QSizeF(size), GaugeRenderer::StaticPart::FromText);
}

// Writes images to disk on the thread pool, off the thread that shows them.
void storeLater(const std::shared_ptr<const GaugeDiskCache>& disk, const QByteArray& key, const Images& images)
{
    if (disk)
        QThreadPool::globalInstance()->start([disk, key, images] { disk->store(key, images); });
}

} // namespace

// One background drawing of the images, in two steps: first what needs no fonts, then the text.
// Each step is drawn by whoever claims it: a pool thread, or the cache's thread when it needs the
// images before a pool thread has begun that step.
struct GaugeImageCache::Preparation {
    enum class Step { Queued, DrawingBase, BaseDrawn, DrawingText, Done };

    std::shared_ptr<const GaugeRenderer> renderer;
    std::shared_ptr<const GaugeDiskCache> disk;
    QByteArray key;   // the images' name in disk
    QSize size;
    double dpr = 0.0;
    bool fromDisk = false;   // set before Done, read after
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
        if (disk) {
            if (auto kept = disk->load(key)) {
                fromDisk = true;
                finish(std::move(*kept), Step::Done);
                return false;
            }
        }
        Images base = drawImages(*renderer, size, dpr, GaugeRenderer::StaticPart::BeneathText);
        const bool text = renderer->hasStaticText();
        if (!text && disk)
            disk->store(key, base);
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
        if (disk)
            disk->store(key, drawn);
        finish(std::move(drawn), Step::Done);
    }

    // On the cache's thread: the images, drawing here whatever no pool thread has begun.
    Images take()
    {
        std::unique_lock lock(mutex);
        if (step == Step::Queued) {
            step = Step::Done;
            lock.unlock();
            if (disk) {
                if (auto kept = disk->load(key)) {
                    fromDisk = true;
                    return std::move(*kept);
                }
            }
            Images drawn = drawImages(*renderer, size, dpr, GaugeRenderer::StaticPart::All);
            storeLater(disk, key, drawn);
            return drawn;
        }
        stepped.wait(lock, [this] { return step != Step::DrawingBase; });
        if (step == Step::BaseDrawn) {
            step = Step::DrawingText;
            Images drawn = std::move(images);
            lock.unlock();
            drawStaticText(*renderer, drawn, size);
            storeLater(disk, key, drawn);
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

GaugeImageCache::GaugeImageCache()
    : m_disk(GaugeDiskCache::standard())
{
}

GaugeImageCache::~GaugeImageCache() = default;

void GaugeImageCache::setDiskCache(std::shared_ptr<const GaugeDiskCache> disk)
{
    m_disk = std::move(disk);
    m_preparation.reset();
}

void GaugeImageCache::dropImages()
{
    m_valid = false;
    m_preparation.reset();
    m_placement.reset();
}

void GaugeImageCache::setRenderer(std::shared_ptr<const GaugeRenderer> renderer)
{
    m_source = std::move(renderer);
    m_paletteColours.clear();
    m_renderer = m_source;
    // A renderer draws the light palette's colours until it is resolved under another.
    if (m_source && m_source->followsPalette()) {
        m_paletteColours = m_source->extras().paletteColours(m_palette.value_or(PaletteColour::lightPalette()));
        if (m_palette)
            m_renderer = m_source->withPalette(*m_palette);
    }
    dropImages();
}

bool GaugeImageCache::setPalette(const QPalette& palette)
{
    m_palette = palette;
    if (!m_source || !m_source->followsPalette())
        return false;
    std::vector<uint32_t> colours = m_source->extras().paletteColours(palette);
    if (colours == m_paletteColours)
        return false;
    m_paletteColours = std::move(colours);
    m_renderer = m_source->withPalette(palette);
    dropImages();
    return true;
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
    m_preparation->disk = m_disk;
    if (m_disk)
        m_preparation->key = GaugeDiskCache::key(*m_renderer, size, dpr);
    m_preparation->size = size;
    m_preparation->dpr = dpr;
    PreparationQueue::instance().addBase(m_preparation);
}

void GaugeImageCache::ensure(const QSize& size, double dpr)
{
    if (isCurrent(size, dpr))
        return;
    if (m_preparation && m_preparation->isFor(size, dpr)) {
        m_images = m_preparation->take();
        m_diskReads += m_preparation->fromDisk ? 1 : 0;
    } else {
        const QByteArray key = m_disk ? GaugeDiskCache::key(*m_renderer, size, dpr) : QByteArray();
        std::optional<Images> kept = m_disk ? m_disk->load(key) : std::nullopt;
        if (kept) {
            m_images = std::move(*kept);
            ++m_diskReads;
        } else {
            m_images = drawImages(*m_renderer, size, dpr, GaugeRenderer::StaticPart::All);
            storeLater(m_disk, key, m_images);
        }
    }
    m_preparation.reset();
    m_size = size;
    m_dpr = dpr;
    m_valid = true;
    m_opaque = opaqueThroughout(m_images.staticLayers);
    ++m_builds;
    m_needleDesigns.clear();
    m_needleInk.clear();
    const NeedlePlacement& placement = needlePlacement(size);
    for (size_t i = 0; i < m_images.needles.size() && i < placement.needles.size(); ++i) {
        const NeedleImages& needle = m_images.needles[i];
        m_needleDesigns.push_back(designOf(needle, placement.needles[i].shadowOffset, dpr));
        m_needleInk.emplace_back(inkPart(needle.body), inkPart(needle.shadow));
    }
}

void GaugeImageCache::paintTurnedNeedle(QPainter& painter, size_t index, double angle) const
{
    const NeedlePlacement& n = needlePlacement(m_size);
    const NeedleImages& images = m_images.needles.at(index);
    painter.save();
    drawTurned(painter, images.shadow, images.origin, n.pivot() + n.needles.at(index).shadowOffset, angle);
    drawTurned(painter, images.body, images.origin, n.pivot(), angle);
    painter.restore();
}

// The turned needles of one thread, the least recently used given up first beyond the budget. A
// needle is known by its design (its images and the shadow's offset), the fraction of a device
// pixel its pivot lies on, and the angle in steps of kAngleStep; its image is placed from the
// pivot's whole device pixel.
//
// A turned needle is mostly clear pixels about a slanting bar, so only each row's run from its
// first inked pixel to its last is kept: about a fifth of the rectangle, which lets the angles a
// panel visits fit the budget.
class GaugeImageCache::TurnedNeedleStore {
public:
    struct Key {
        std::pair<uint64_t, uint64_t> design;
        double phaseX, phaseY;
        int64_t steps;   // the angle in kAngleStep
        bool operator==(const Key&) const = default;
    };
    struct Kept {
        QSize size;                   // device pixels of the rectangle the runs are cut from
        QPoint offset;                // device pixels from the pivot's whole device pixel
        std::vector<uint32_t> rows;   // for each row, its run's first column << 16 | its length
        std::vector<QRgb> pixels;     // the rows' runs, one after the other

        // Its runs and rows, and what keeping it costs beside them: its node in the order and
        // in the index.
        int64_t bytes() const
        {
            constexpr size_t kNodes = sizeof(std::pair<Key, Kept>) + 4 * sizeof(void*) + sizeof(std::pair<Key, void*>);
            return static_cast<int64_t>(kNodes + rows.size() * sizeof(uint32_t) + pixels.size() * sizeof(QRgb));
        }
    };

    static TurnedNeedleStore& instance()
    {
        thread_local TurnedNeedleStore store;
        return store;
    }

    // Keeps the runs of image, premultiplied ARGB; a null image keeps nothing but its place.
    static Kept pack(const QImage& image, QPoint offset)
    {
        Kept kept{image.size(), offset, {}, {}};
        const int width = image.width();
        const int height = image.height();
        const uchar* bits = image.constBits();
        const qsizetype stride = image.bytesPerLine();
        kept.rows.resize(static_cast<size_t>(height));
        size_t total = 0;
        for (int y = 0; y < height; ++y) {
            const auto [first, last] = inkedRun(reinterpret_cast<const QRgb*>(bits + y * stride), width);
            const auto length = static_cast<uint32_t>(last - first + 1);
            kept.rows[static_cast<size_t>(y)] = static_cast<uint32_t>(first) << 16 | length;
            total += length;
        }
        kept.pixels.resize(total);
        QRgb* run = kept.pixels.data();
        for (int y = 0; y < height; ++y) {
            const uint32_t row = kept.rows[static_cast<size_t>(y)];
            const uint32_t length = row & 0xffff;
            if (length != 0)
                std::memcpy(run, reinterpret_cast<const QRgb*>(bits + y * stride) + (row >> 16), length * sizeof(QRgb));
            run += length;
        }
        return kept;
    }

    // The image pack() was given.
    static QImage unpack(const Kept& kept, double dpr)
    {
        if (kept.size.isEmpty())
            return {};
        QImage image(kept.size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        uchar* bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const QRgb* run = kept.pixels.data();
        for (size_t y = 0; y < kept.rows.size(); ++y) {
            const uint32_t row = kept.rows[y];
            const uint32_t length = row & 0xffff;
            if (length != 0)
                std::memcpy(reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * stride) + (row >> 16), run, length * sizeof(QRgb));
            run += length;
        }
        return image;
    }

    const Kept* find(const Key& key)
    {
        const auto kept = m_index.find(key);
        if (kept == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, kept->second);
        return &kept->second->second;
    }

    void add(const Key& key, Kept kept)
    {
        ++m_turns;
        const int64_t bytes = kept.bytes();
        if (bytes > kTurnedNeedleBudget)
            return;
        while (!m_order.empty() && m_bytes + bytes > kTurnedNeedleBudget) {
            m_bytes -= m_order.back().second.bytes();
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
        m_bytes += bytes;
        m_order.emplace_front(key, std::move(kept));
        m_index.emplace(key, m_order.begin());
    }

    int64_t bytes() const { return m_bytes; }
    int64_t turns() const { return m_turns; }

private:
    struct Hash {
        size_t operator()(const Key& k) const
        {
            return qHashMulti(0, k.design.first, k.design.second, k.phaseX, k.phaseY, k.steps);
        }
    };
    using Order = std::list<std::pair<Key, Kept>>;
    Order m_order;   // most recently used first
    std::unordered_map<Key, Order::iterator, Hash> m_index;
    int64_t m_bytes = 0;
    int64_t m_turns = 0;
};

int64_t GaugeImageCache::turnedNeedleBytes()
{
    return TurnedNeedleStore::instance().bytes();
}

int64_t GaugeImageCache::turnedNeedleTurns()
{
    return TurnedNeedleStore::instance().turns();
}

GaugeImageCache::TurnedNeedle GaugeImageCache::turnedNeedle(size_t index, double angle)
{
    const NeedlePlacement& n = needlePlacement(m_size);
    const NeedleImages& images = m_images.needles.at(index);
    const QPointF shadowOffset = n.needles.at(index).shadowOffset;
    const QPointF pivot = n.pivot() * m_dpr;
    const QPoint whole(static_cast<int>(std::floor(pivot.x())), static_cast<int>(std::floor(pivot.y())));
    // Angles a hair apart (a value reached by another sum of steps) are one angle.
    const double steps = std::round(angle / kAngleStep);
    if (!std::isfinite(steps))
        return {};
    const TurnedNeedleStore::Key key{m_needleDesigns.at(index), pivot.x() - whole.x(), pivot.y() - whole.y(),
                                     static_cast<int64_t>(steps)};
    TurnedNeedleStore& store = TurnedNeedleStore::instance();
    if (const TurnedNeedleStore::Kept* kept = store.find(key))
        return TurnedNeedle{TurnedNeedleStore::unpack(*kept, m_dpr), QPointF(whole + kept->offset) / m_dpr};

    const double turned = steps * kAngleStep;
    // Drawn only over what the turned ink of the upright images can reach, a device pixel beyond
    // for the filtered edge: everything else of the turned images is clear.
    const std::pair<QRect, QRect>& ink = m_needleInk.at(index);
    const auto turnedInk = [&](const QRect& part, const QPointF& pivot) {
        QTransform turn;
        turn.translate(pivot.x(), pivot.y());
        turn.rotate(turned);
        return turn.mapRect(QRectF(images.origin + QPointF(part.topLeft()) / m_dpr, QSizeF(part.size()) / m_dpr));
    };
    QRectF reach;
    if (!ink.first.isEmpty())
        reach |= turnedInk(ink.first, n.pivot());
    if (!ink.second.isEmpty())
        reach |= turnedInk(ink.second, n.pivot() + shadowOffset);
    TurnedNeedle made;
    QPoint offset;
    if (!reach.isEmpty()) {
        const QRect canvas = paint::deviceCover(reach, m_dpr).adjusted(-1, -1, 1, 1);
        made.image = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        made.image.fill(Qt::transparent);
        made.image.setDevicePixelRatio(m_dpr);
        QPainter painter(&made.image);
        painter.translate(-QPointF(canvas.topLeft()) / m_dpr);
        paintTurnedNeedle(painter, index, turned);
        painter.end();
        offset = canvas.topLeft() - whole;
    }
    made.origin = QPointF(whole + offset) / m_dpr;
    store.add(key, TurnedNeedleStore::pack(made.image, offset));
    return made;
}

const GaugeImageCache::NeedlePlacement& GaugeImageCache::needlePlacement(const QSize& size) const
{
    if (!m_placement || m_placement->size != size) {
        const QSizeF logical(size);
        NeedlePlacement placement{size, m_renderer->geometry(logical), {}};
        for (size_t i = 0; i < m_renderer->needleCount(); ++i)
            placement.needles.push_back({m_renderer->needleFrame(logical, i), m_renderer->needleShadowOffset(logical, i)});
        m_placement = std::move(placement);
    }
    return *m_placement;
}

QRectF GaugeImageCache::needleBounds(const QSize& size, size_t index, double value) const
{
    if (!m_renderer || index >= m_renderer->needleCount())
        return {};
    const NeedlePlacement& n = needlePlacement(size);
    const NeedleFrame& needle = n.needles[index];
    return NeedlePainter::turnedBounds(needle.frame, needle.shadowOffset, n.pivot(), n.angle(value))
        .intersected(QRectF(QPointF(0, 0), QSizeF(size)));
}

} // namespace gaugectl
