/*
 * Holds the on-disk store of gauge images to one promise: it may save drawing time but not change
 * a picture. Each test gets its own temporary folder, and cacheOf() builds an image cache on
 * m_disk, makes its images current and waits for the pool, so that a file has landed before the
 * test looks. A second cacheOf() for the same gauge therefore reads what the first wrote, and
 * diskReadCount() tells whether the images were read or drawn. Tests needing another folder or
 * budget replace m_disk, which later cacheOf() calls pick up. The last test looks at the standard
 * store instead.
 */
#include "TestSupport.h"

#include "gaugectl/core/GaugeDiskCache.h"
#include "gaugectl/core/GaugeImageCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace gaugetest;
using gaugectl::GaugeDiskCache;
using gaugectl::GaugeImageCache;
using gaugectl::GaugeRenderer;

namespace {

const QSize kSize(132, 127);

// A global because a Qt message handler is a plain function and cannot carry a test's state.
QStringList g_messages;

// Keeps the text alone, so tests match on wording and not on severity. While installed it takes
// the place of Qt's own output; installing nullptr brings that back.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

class GaugeDiskCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // a folder.
        ASSERT_TRUE(m_dir.isValid());
        // The images folder does not exist yet; the store has to make it on its first write.
        m_disk = std::make_shared<const GaugeDiskCache>(m_dir.path() + QStringLiteral("/images"));
        g_messages.clear();
    }

    // The id that stands for the look of two needles.
    static constexpr int kTwoNeedles = 0;

    // A cache of panel gauge id (or of the two needles) at dpr reading and writing m_disk, its
    // images made current.
    std::unique_ptr<GaugeImageCache> cacheOf(int id, double dpr, bool prepared = false) const
    {
        auto cache = std::make_unique<GaugeImageCache>();
        cache->setDiskCache(m_disk);
        cache->setRenderer(std::make_shared<const GaugeRenderer>(id == kTwoNeedles ? twoNeedleState() : panelState(id)));
        // Waiting here lets the pool finish before ensure() asks, so the prepared images are
        // complete by then.
        if (prepared) {
            cache->prepare(kSize, dpr);
            QThreadPool::globalInstance()->waitForDone();
        }
        cache->ensure(kSize, dpr);
        QThreadPool::globalInstance()->waitForDone();   // and written
        return cache;
    }

    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // counted.
    QStringList files() const { return QDir(m_disk->directory()).entryList(QDir::Files | QDir::Hidden); }

    static bool sameImages(const GaugeImageCache::Images& a, const GaugeImageCache::Images& b)
    {
        // Comparing two QImages leaves out their device pixel ratio, so that is compared on its
        // own.
        return a.staticLayers == b.staticLayers && a.cap == b.cap && a.needles == b.needles && a.capOrigin == b.capOrigin
            && a.staticLayers.devicePixelRatio() == b.staticLayers.devicePixelRatio();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<const GaugeDiskCache> m_disk;
};

TEST_F(GaugeDiskCacheTest, AHitGivesTheSamePixelsAsAMiss)
{
    // A full dial, a quarter, an arc and a look of two needles; drawn here, or prepared on the pool.
    for (const int id : {1004, 1009, 1018, kTwoNeedles}) {
        for (const double dpr : {1.0, 2.0}) {
            for (const bool prepared : {false, true}) {
                // Both values of prepared lead to the same file, so without emptying the folder
                // the second round would start with a hit.
                QDir(m_disk->directory()).removeRecursively();
                const auto drawn = cacheOf(id, dpr, prepared);
                EXPECT_EQ(drawn->diskReadCount(), 0);
                ASSERT_EQ(files().size(), 1) << id;
                const auto read = cacheOf(id, dpr, prepared);
                EXPECT_EQ(read->diskReadCount(), 1) << id << " dpr " << dpr << " prepared " << prepared;
                EXPECT_TRUE(sameImages(read->images(), drawn->images())) << id << " dpr " << dpr;
                EXPECT_EQ(read->images().needles.size(), id == kTwoNeedles ? 2u : 1u) << id;
            }
        }
    }
    EXPECT_TRUE(g_messages.isEmpty());
}

TEST_F(GaugeDiskCacheTest, KeyChangesWithEveryInputOfThePixels)
{
    const GaugeRenderer full(panelState(1004));
    const GaugeRenderer other(panelState(1005));
    const QByteArray key = GaugeDiskCache::key(full, kSize, 1.0);
    // A separate renderer built from the same state must give the same key, since the key has to
    // hold between processes and cannot depend on the object.
    EXPECT_EQ(GaugeDiskCache::key(GaugeRenderer(panelState(1004)), kSize, 1.0), key);
    EXPECT_NE(GaugeDiskCache::key(other, kSize, 1.0), key);
    EXPECT_NE(GaugeDiskCache::key(full, QSize(133, 127), 1.0), key);
    EXPECT_NE(GaugeDiskCache::key(full, kSize, 1.25), key);
}

TEST_F(GaugeDiskCacheTest, DamagedFilesAreIgnoredAndDrawnAnew)
{
    // logged is a fragment that the single warning must contain, which shows that the intended
    // check refused the file.
    struct Damage {
        const char* name;
        std::function<void(QByteArray&)> apply;
        const char* logged;
    };
    // Each edit is sure to change the bytes: the exclusive-or flips four bits, and the byte at 16
    // becomes 'b' if it was 'a' and 'a' otherwise. The offsets follow the file layout, with the
    // version at 8 and the key from 16 or before, so a new layout means new offsets here.
    const Damage damages[] = {
        {"truncated", [](QByteArray& b) { b.truncate(b.size() / 2); }, "truncated"},
        {"corrupt", [](QByteArray& b) { b[b.size() - 100] = static_cast<char>(b[b.size() - 100] ^ 0x5a); }, "corrupt"},
        {"another version", [](QByteArray& b) { b[8] = static_cast<char>(b[8] + 1); }, "format version"},
        {"another gauge's", [](QByteArray& b) { b[16] = b[16] == 'a' ? 'b' : 'a'; }, "another gauge"},
        {"empty", [](QByteArray& b) { b.clear(); }, "not a gauge image file"},
        {"not ours", [](QByteArray& b) { b = QByteArray("\x89PNG\r\n\x1a\n", 8).repeated(64); }, "not a gauge image file"},
    };
    const auto reference = cacheOf(1013, 1.0);
    ASSERT_EQ(files().size(), 1);
    const QString path = m_disk->directory() + QLatin1Char('/') + files().front();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every round damages a copy of these bytes, so one kind of damage does not carry over into
    // the next.
    const QByteArray good = file.readAll();
    file.close();

    qInstallMessageHandler(recordMessage);
    for (const Damage& damage : damages) {
        g_messages.clear();
        QByteArray bytes = good;
        damage.apply(bytes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        // The refused file counts as no read, the gauge is drawn, and the new file takes the same
        // name because the key has not changed.
        const auto cache = cacheOf(1013, 1.0);
        EXPECT_EQ(cache->diskReadCount(), 0) << damage.name;
        EXPECT_TRUE(sameImages(cache->images(), reference->images())) << damage.name;
        ASSERT_EQ(g_messages.size(), 1) << damage.name;
        EXPECT_TRUE(g_messages.front().contains(QLatin1String(damage.logged))) << qPrintable(g_messages.front());
        // Written anew, whole, with nothing else beside it.
        EXPECT_EQ(files(), QStringList{QFileInfo(path).fileName()}) << damage.name;
        EXPECT_EQ(cacheOf(1013, 1.0)->diskReadCount(), 1) << damage.name;
    }
    qInstallMessageHandler(nullptr);
}

TEST_F(GaugeDiskCacheTest, AFolderThatCannotBeWrittenChangesNothingButSpeed)
{
    // Beneath a plain file no folder can be made, whoever runs the test.
    QFile blocker(m_dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_disk = std::make_shared<const GaugeDiskCache>(blocker.fileName() + QStringLiteral("/images"));
    qInstallMessageHandler(recordMessage);
    const auto first = cacheOf(1004, 1.0);
    const auto second = cacheOf(1004, 1.0);
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(second->diskReadCount(), 0);
    // Called directly because the cache does not pass on a failed write; the key is arbitrary.
    EXPECT_FALSE(m_disk->store("0123", first->images()));
    EXPECT_TRUE(sameImages(first->images(), second->images()));
    EXPECT_LE(g_messages.size(), 1);   // said once a process at the most
    // The folder named in SetUp() is missing as well: that store was replaced before anything was
    // written to it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"file"});
}

TEST_F(GaugeDiskCacheTest, WritersAndReadersAtOnceSeeWholeFilesOnly)
{
    // Threads stand in for programs started at once: each writes the same gauge's images and reads
    // them back; a read finds the images whole or nothing.
    const auto drawn = cacheOf(1020, 1.0);
    // With the folder gone, the first writers also compete to create it.
    QDir(m_disk->directory()).removeRecursively();
    const QByteArray key = GaugeDiskCache::key(*drawn->renderer(), kSize, 1.0);
    std::atomic<int> torn{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        // Capturing by reference is sound because all threads are joined before these locals go
        // out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                if (!m_disk->store(key, drawn->images()))
                    ++failed;
                // Only images that load but differ count as torn; an empty result is allowed.
                if (const auto read = m_disk->load(key); read && !sameImages(*read, drawn->images()))
                    ++torn;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(files().size(), 1);
    const auto read = m_disk->load(key);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(sameImages(*read, drawn->images()));
}

TEST_F(GaugeDiskCacheTest, FolderStaysWithinItsBudgetNewestKept)
{
    const auto one = cacheOf(1004, 1.0);
    const qint64 fileSize = QFileInfo(m_disk->directory() + QLatin1Char('/') + files().front()).size();
    // Room for two and a half files: with 1000 bytes each the budget is 2500, so a third file of
    // like size goes beyond it. Multiplying before dividing keeps the half in whole numbers.
    m_disk = std::make_shared<const GaugeDiskCache>(m_disk->directory(), fileSize * 5 / 2);
    // cacheOf() waits for each write, so the files are made in this order and their ages are
    // distinct steps of the loop.
    for (const int id : {1005, 1006, 1007, 1008})
        cacheOf(id, 1.0);
    EXPECT_EQ(files().size(), 2);
    // The newest is asked for first, because the miss on 1004 draws and writes it again, which
    // could push another file out.
    EXPECT_EQ(cacheOf(1008, 1.0)->diskReadCount(), 1);
    EXPECT_EQ(cacheOf(1004, 1.0)->diskReadCount(), 0);   // the oldest, given up
}

TEST_F(GaugeDiskCacheTest, StandardCacheFollowsTheSwitchAndTheCacheHome)
{
    const QByteArray setting = qgetenv("VORANDEL_GAUGE_CACHE");
    const auto standard = GaugeDiskCache::standard();
    // With the switch off there is no standard store, and a new image cache starts without one. An
    // unset variable reads as empty and goes on to the checks below.
    if (setting == "off" || setting == "0") {
        EXPECT_EQ(standard, nullptr);
        EXPECT_EQ(GaugeImageCache().diskCache(), nullptr);
        return;
    }
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(GaugeImageCache().diskCache(), standard);
    // The tests run with a cache home of their own, never the user's.
    const QByteArray home = qgetenv("XDG_CACHE_HOME");
    // Needed before the prefix check, since every path starts with an empty string.
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(standard->directory().startsWith(QString::fromLocal8Bit(home))) << qPrintable(standard->directory());
}

} // namespace
