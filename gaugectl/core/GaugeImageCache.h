#pragma once

// The images of a gauge that do not change with its values, at one logical size and device pixel
// ratio: the static layers (background to labels), each needle upright and its shadow apart, in
// the needle's own frame, and the cap. A view blits the static layers, each needle turned to its
// value and the cap over them. Turning an image smoothly costs far more than blitting it, so the
// needle, shadow included, is turned once for each angle in use and kept, within a fixed budget of
// memory for all the caches of a thread; gauges whose needles are drawn alike, on the same
// fraction of a device pixel, share the turned images. Nothing here needs a widget, so a scene-graph item can upload the same images
// as textures and turn the needle's node instead.
//
// Where a disk cache is set (by default the standard one, see GaugeDiskCache), images are read from
// it instead of drawn, and images drawn are written to it on the thread pool.
//
// prepare() draws the images on Qt's global thread pool ahead of their first use, so that a window
// of many gauges draws them on all cores while it is still being set up; ensure() takes them over,
// or draws itself what no pool thread has begun. The cache itself belongs to one thread.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/GaugeGeometry.h"
#include "gaugectl/core/GaugeRenderer.h"

#include <QImage>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gaugectl {

class GaugeDiskCache;

class GAUGECORE_EXPORT GaugeImageCache {
public:
    /// One needle's images, in the needle's own frame.
    struct NeedleImages {
        QImage body;          ///< the needle upright: pivot at the origin, pointing down (angle 0)
        QImage shadow;        ///< its shadow, in the same frame; it falls at the shadow offset
        QPointF origin;       ///< top left of both images in the needle's frame, logical
        bool operator==(const NeedleImages&) const = default;
    };

    /// The images at one logical size and device pixel ratio, each of that ratio.
    struct Images {
        QImage staticLayers;  ///< background to labels, covering (0, 0, size)
        QImage cap;           ///< the cap, device-pixel aligned at capOrigin
        QPointF capOrigin;    ///< top left of the cap image, logical
        std::vector<NeedleImages> needles;   ///< one for each needle of the look, in its order
    };

    /// Where one needle turns at one logical size.
    struct NeedleFrame {
        QRectF frame;          ///< the needle's frame as GaugeRenderer::needleFrame gives it
        QPointF shadowOffset;  ///< where the shadow falls from the pivot, logical; it does not turn
    };

    /// Where the needles turn at one logical size, kept because every tick asks for it.
    struct NeedlePlacement {
        QSize size;
        GaugeGeometry geometry;
        std::vector<NeedleFrame> needles;   ///< one for each needle of the look, in its order
        QPointF pivot() const { return geometry.centre(); }
        // The needle's angle for value, clamped to the scale: degrees clockwise from straight down.
        double angle(double value) const { return geometry.angleOf(geometry.clampToScale(value)); }
    };

    // A needle with its shadow at one angle, as paintTurnedNeedle() draws it on a transparent
    // ground, cropped to what its turned ink can reach.
    struct TurnedNeedle {
        QImage image;     // at the images' ratio; null where the needle leaves no ink
        QPointF origin;   // its top left, logical, on a device pixel
    };
    // The most memory the turned needles kept on one thread hold, their bookkeeping counted.
    // Gauges that show the same angle share it. Every angle the panel's walk visits on its 24
    // scales takes about 10 MB at ratio 1 and 32 MB at ratio 2; at ratio 1 this keeps enough of
    // them that, once the walk has covered its range, nine turns in ten are found kept.
    static constexpr int64_t kTurnedNeedleBudget = int64_t{8} * 1024 * 1024;
    // Needles are turned to whole multiples of this many degrees: a needle's tip 100 device pixels
    // from the pivot moves under a five-hundredth of a pixel within one step.
    static constexpr double kAngleStep = 0.001;

    GaugeImageCache();
    ~GaugeImageCache();
    GaugeImageCache(const GaugeImageCache&) = delete;
    GaugeImageCache& operator=(const GaugeImageCache&) = delete;

    // Draws from renderer from now on, its palette colours resolved under the palette set; every
    // image and preparation of the one before is dropped.
    void setRenderer(std::shared_ptr<const GaugeRenderer> renderer);
    // What the images are drawn from: the renderer set, its palette colours resolved.
    const std::shared_ptr<const GaugeRenderer>& renderer() const { return m_renderer; }
    // Resolves the look's palette colours under palette from now on (before the first call, under
    // PaletteColour::lightPalette()). Where that changes a colour drawn, the images drawn under
    // the palette before are dropped and true is returned; the view then repaints.
    bool setPalette(const QPalette& palette);

    // Reads and keeps the images in disk from now on; none keeps them in memory only.
    void setDiskCache(std::shared_ptr<const GaugeDiskCache> disk);
    const std::shared_ptr<const GaugeDiskCache>& diskCache() const { return m_disk; }

    // Starts drawing the images for size and dpr on Qt's global thread pool, unless they are
    // current or already under way. Nothing without a renderer or at an empty size.
    void prepare(const QSize& size, double dpr);
    // Makes the images current for size and dpr: takes over a preparation of that size and
    // ratio, or draws them here. Needs a renderer.
    void ensure(const QSize& size, double dpr);
    bool isCurrent(const QSize& size, double dpr) const;
    // The images ensure() made last; empty before the first.
    const Images& images() const { return m_images; }
    // Whether the current static layers cover every pixel of their size without transparency, so
    // that a view painting them needs nothing painted beneath.
    bool isOpaque() const { return m_opaque; }
    // How many times the images have been made current by drawing or taking them over.
    int buildCount() const { return m_builds; }
    // How many of those times they were read from the disk cache.
    int diskReadCount() const { return m_diskReads; }

    // The needle at index turned to angle (degrees clockwise from straight down, to the nearest
    // kAngleStep) at the size and ratio of the current images, turning it now where it is not
    // kept. Needs current images.
    TurnedNeedle turnedNeedle(size_t index, double angle);
    // Draws the shadow and the body of the needle at index of the current images turned to angle
    // about the pivot, with a smooth transform. turnedNeedle() keeps what this draws.
    void paintTurnedNeedle(QPainter& painter, size_t index, double angle) const;
    // What the turned needles kept on this thread hold, in bytes; never above kTurnedNeedleBudget
    // once a new angle has been turned.
    static int64_t turnedNeedleBytes();
    // How many times turnedNeedle() has turned a needle on this thread, not finding it kept.
    static int64_t turnedNeedleTurns();

    // The needle's placement at size. Needs a renderer.
    const NeedlePlacement& needlePlacement(const QSize& size) const;
    // What the needle at index at value covers at size, shadow included, within (0, 0, size);
    // empty without a renderer or without that needle.
    QRectF needleBounds(const QSize& size, size_t index, double value) const;

private:
    class TurnedNeedleStore;

    struct Preparation;
    class PreparationQueue;

    void dropImages();

    std::shared_ptr<const GaugeRenderer> m_source;     // the renderer set
    std::shared_ptr<const GaugeRenderer> m_renderer;   // m_source resolved; shared with preparations that may outlive the cache
    std::optional<QPalette> m_palette;
    std::vector<uint32_t> m_paletteColours;            // m_source's palette colours as m_renderer draws them
    Images m_images;
    QSize m_size;
    double m_dpr = 0.0;
    bool m_valid = false;
    bool m_opaque = false;
    int m_builds = 0;
    int m_diskReads = 0;
    std::shared_ptr<const GaugeDiskCache> m_disk;
    std::shared_ptr<Preparation> m_preparation;
    mutable std::optional<NeedlePlacement> m_placement;
    std::vector<std::pair<uint64_t, uint64_t>> m_needleDesigns;   // a digest of each needle's images and placement
    std::vector<std::pair<QRect, QRect>> m_needleInk;              // what of each needle's body and shadow holds ink
};

} // namespace gaugectl
