#include "TestSupport.h"

#include "gaugectl/core/GaugeImageCache.h"

#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

using namespace gaugetest;
using gaugectl::GaugeImageCache;
using gaugectl::GaugeRenderer;

namespace {

const QSize kSize(132, 127);

class GaugeImageCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    static std::shared_ptr<const GaugeRenderer> renderer(int controlId)
    {
        return std::make_shared<const GaugeRenderer>(panelState(controlId));
    }

    // The gauge put together from the cache's images alone, as a scene graph would: the static
    // layers, the needle's images turned about the pivot, the cap at its origin.
    static QImage compose(const GaugeImageCache& cache, const QSize& size, double dpr, double value)
    {
        const GaugeImageCache::Images& images = cache.images();
        const GaugeImageCache::NeedlePlacement& n = cache.needlePlacement(size);
        return renderImage(QSizeF(size), dpr, [&](QPainter& p) {
            p.drawImage(QPointF(0, 0), images.staticLayers);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (size_t i = 0; i < images.needles.size(); ++i) {
                const GaugeImageCache::NeedleImages& needle = images.needles[i];
                for (const auto& [image, pivot] : {std::pair(&needle.shadow, n.pivot() + n.needles[i].shadowOffset),
                                                   std::pair(&needle.body, n.pivot())}) {
                    p.save();
                    p.translate(pivot);
                    p.rotate(n.angle(value));
                    p.drawImage(needle.origin, *image);
                    p.restore();
                }
            }
            p.drawImage(images.capOrigin, images.cap);
        });
    }

    // The static layers drawn in two steps, on two painters, may round a channel differently by
    // one (one pixel of the knurled bezel at ratio 2 does); everything else is the same to the bit.
    static bool sameImages(const GaugeImageCache::Images& a, const GaugeImageCache::Images& b)
    {
        return differingFraction(a.staticLayers, b.staticLayers, 1) == 0.0 && a.needles == b.needles && a.cap == b.cap
            && a.capOrigin == b.capOrigin;
    }
};

TEST_F(GaugeImageCacheTest, ImagesPutTogetherWithoutAWidgetGiveTheRenderersGauge)
{
    for (const int id : {1002, 1009, 1021}) {
        for (const double dpr : {1.0, 2.0}) {
            GaugeImageCache cache;
            cache.setRenderer(renderer(id));
            cache.ensure(kSize, dpr);
            ASSERT_TRUE(cache.isCurrent(kSize, dpr));
            EXPECT_EQ(cache.images().staticLayers.size(), kSize * dpr) << id;
            EXPECT_EQ(cache.images().needles.at(0).body.devicePixelRatio(), dpr) << id;

            QImage composed = compose(cache, kSize, dpr, 37);
            QImage direct = renderGauge(panelState(id), QSizeF(kSize), dpr, 37);
            // The turned needle image is filtered, close to the drawn needle...
            EXPECT_LT(differingFraction(composed, direct, 64), 0.002) << id << " dpr " << dpr;
            // ...and outside what the needle covers the images are the gauge itself.
            const QRect needle = cache.needleBounds(kSize, 0, 37).toAlignedRect();
            ASSERT_FALSE(needle.isEmpty()) << id;
            for (QImage* image : {&composed, &direct}) {
                QPainter p(image);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(needle, Qt::transparent);
            }
            EXPECT_EQ(differingFraction(composed, direct, 2), 0.0) << id << " dpr " << dpr;
        }
    }
}

TEST_F(GaugeImageCacheTest, PreparedImagesAreTheDrawnOnes)
{
    // Taken over when the pool has finished, or drawn in part here when it has not; a preparation
    // for another size is left aside.
    for (const bool wait : {true, false}) {
        GaugeImageCache drawn;
        drawn.setRenderer(renderer(1013));
        drawn.ensure(kSize, 2.0);

        GaugeImageCache prepared;
        prepared.setRenderer(renderer(1013));
        prepared.prepare(kSize, 2.0);
        if (wait)
            QThreadPool::globalInstance()->waitForDone();
        prepared.ensure(kSize, 2.0);
        EXPECT_TRUE(sameImages(prepared.images(), drawn.images())) << wait;
        EXPECT_EQ(prepared.buildCount(), 1);
        prepared.prepare(kSize, 2.0);   // already current: nothing to draw
        prepared.ensure(kSize, 2.0);
        EXPECT_EQ(prepared.buildCount(), 1);
    }
    GaugeImageCache elsewhere;
    elsewhere.setRenderer(renderer(1013));
    elsewhere.prepare(QSize(150, 140), 1.0);
    elsewhere.ensure(kSize, 1.0);
    EXPECT_EQ(elsewhere.images().staticLayers.size(), kSize);
    EXPECT_EQ(elsewhere.buildCount(), 1);
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(GaugeImageCacheTest, ANewRendererDropsTheImagesAndThePlacement)
{
    GaugeImageCache cache;
    EXPECT_TRUE(cache.needleBounds(kSize, 0, 50).isEmpty());   // nothing to draw from
    cache.prepare(kSize, 1.0);                              // and nothing prepared
    EXPECT_FALSE(cache.isCurrent(kSize, 1.0));

    cache.setRenderer(renderer(1000));   // a full dial: the pivot in the middle
    cache.ensure(kSize, 1.0);
    const QPointF fullPivot = cache.needlePlacement(kSize).pivot();
    cache.setRenderer(renderer(1009));   // a quarter: the pivot in a corner
    EXPECT_FALSE(cache.isCurrent(kSize, 1.0));
    EXPECT_NE(cache.needlePlacement(kSize).pivot(), fullPivot);
    cache.ensure(kSize, 1.0);
    EXPECT_EQ(cache.buildCount(), 2);
    EXPECT_LT(differingFraction(compose(cache, kSize, 1.0, 50), renderGauge(panelState(1009), QSizeF(kSize), 1.0, 50), 64), 0.002);
}

// A needle blitted from its turned image differs from the needle turned straight onto the face by
// no more than this in any channel: the image holds the shadow and the needle laid over a clear
// ground, which rounds once more than laying them over the face.
constexpr int kTurnedNeedleBound = 2;

TEST_F(GaugeImageCacheTest, TurnedNeedleIsTheSmoothTurnWithinTheBound)
{
    // Full dials, a quarter, a half arc; at the ends of the scale, across it and between steps.
    const double values[] = {0.0, 0.5, 12.25, 25.0, 37.5, 50.0, 63.7, 75.0, 88.8, 99.5, 100.0};
    for (const int id : {1000, 1004, 1009, 1018, 1021}) {
        for (const double dpr : {1.0, 1.5, 2.0}) {
            GaugeImageCache cache;
            cache.setRenderer(renderer(id));
            cache.ensure(kSize, dpr);
            const QImage& face = cache.images().staticLayers;
            for (const double value : values) {
                const double angle = cache.needlePlacement(kSize).angle(value);
                const QImage smooth = renderImage(QSizeF(kSize), dpr, [&](QPainter& p) {
                    p.drawImage(QPointF(0, 0), face);
                    cache.paintTurnedNeedle(p, 0, angle);
                });
                const GaugeImageCache::TurnedNeedle turned = cache.turnedNeedle(0, angle);
                ASSERT_FALSE(turned.image.isNull()) << id;
                // On whole device pixels, so that the blit needs no filtering.
                EXPECT_EQ(turned.origin * dpr, (turned.origin * dpr).toPoint()) << id;
                const QImage prepared = renderImage(QSizeF(kSize), dpr, [&](QPainter& p) {
                    p.drawImage(QPointF(0, 0), face);
                    p.drawImage(turned.origin, turned.image);
                });
                EXPECT_EQ(differingFraction(prepared, smooth, kTurnedNeedleBound), 0.0)
                    << id << " dpr " << dpr << " angle " << angle;
                EXPECT_NE(prepared, face) << id << " angle " << angle;   // the needle is there
            }
        }
    }
}

TEST_F(GaugeImageCacheTest, TurnedNeedlesAreSharedByLikeGaugesAndKeptWithinTheBudget)
{
    // Two full dials with the same needle share its turned images; a quarter's needle is another.
    GaugeImageCache full;
    full.setRenderer(renderer(1000));
    full.ensure(kSize, 2.0);
    GaugeImageCache alike;
    alike.setRenderer(renderer(1001));
    alike.ensure(kSize, 2.0);
    GaugeImageCache quarter;
    quarter.setRenderer(renderer(1009));
    quarter.ensure(kSize, 2.0);
    const auto turnsFor = [](const auto& ask) {
        const int64_t before = GaugeImageCache::turnedNeedleTurns();
        ask();
        return GaugeImageCache::turnedNeedleTurns() - before;
    };
    const QImage first = full.turnedNeedle(0, 100.0).image;
    EXPECT_EQ(turnsFor([&] { EXPECT_EQ(full.turnedNeedle(0, 100.0).image, first); }), 0);    // kept, not turned again
    EXPECT_EQ(turnsFor([&] { EXPECT_EQ(alike.turnedNeedle(0, 100.0).image, first); }), 0);   // shared
    // A value reached by another sum of steps lands a hair off the angle: the same turn.
    EXPECT_EQ(turnsFor([&] { EXPECT_EQ(full.turnedNeedle(0, 100.0 + 3e-6).image, first); }), 0);
    EXPECT_EQ(turnsFor([&] { full.turnedNeedle(0, 100.0 + GaugeImageCache::kAngleStep); }), 1);
    EXPECT_EQ(turnsFor([&] { quarter.turnedNeedle(0, 100.0); }), 1);
    EXPECT_EQ(full.turnedNeedle(0, 100.0).origin, alike.turnedNeedle(0, 100.0).origin);

    // Turning the needle round in tenths of a degree at ratio 2 goes beyond the budget; what is
    // kept stays within it, and the angle used last is among it.
    for (int step = 0; step < 3600; ++step) {
        full.turnedNeedle(0, step / 10.0);
        ASSERT_LE(GaugeImageCache::turnedNeedleBytes(), GaugeImageCache::kTurnedNeedleBudget) << step;
    }
    EXPECT_GT(GaugeImageCache::turnedNeedleBytes(), GaugeImageCache::kTurnedNeedleBudget / 2);
    EXPECT_EQ(turnsFor([&] { alike.turnedNeedle(0, 359.9); }), 0);
    EXPECT_EQ(turnsFor([&] { full.turnedNeedle(0, 100.0); }), 1);   // given up long since
}

} // namespace
