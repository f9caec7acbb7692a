#pragma once

/// @file
/// Prepared gauge images kept on disk between runs, so that a program shows its gauges without
/// drawing what has not changed since the last run. Each file holds the images of one gauge at one
/// size and device pixel ratio; its name is a digest of everything that changes their pixels: the
/// gauge state stream, the size, the ratio, the fonts the labels resolve to, the Qt version and the
/// build of this library. A file is written whole under a temporary name and renamed into place, so
/// that readers, other programs among them, see a complete file or none. The folder is kept within
/// a budget, the oldest files given up first.
///
/// A file that is corrupt, truncated, of another format version or written for another key is
/// ignored with one log line and removed; a folder that cannot be made or written leaves the gauges
/// drawn as without a cache, with one log line. VORANDEL_GAUGE_CACHE=off (or 0) in the environment
/// switches the standard cache off.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/GaugeImageCache.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace gaugectl {

class GaugeRenderer;

/// A folder of prepared gauge images, kept between runs within a budget of bytes; what the file's
/// description says of its files, their names and their failures holds for every instance.
class GAUGECORE_EXPORT GaugeDiskCache {
public:
    /// The budget of the standard cache: 64 MiB.
    static constexpr int64_t kDefaultBudget = int64_t{64} * 1024 * 1024;

    /// A cache in directory, made when first written to, holding at most budget bytes.
    explicit GaugeDiskCache(QString directory, int64_t budget = kDefaultBudget);

    /// The cache under the user's cache location (QStandardPaths::CacheLocation), "gauge-images";
    /// none where the environment switches it off or there is no such location.
    static std::shared_ptr<const GaugeDiskCache> standard();

    /// The folder the cache keeps its files in.
    const QString& directory() const { return m_directory; }

    /// The name of the images of renderer at size and dpr. Reads the fonts the labels resolve to,
    /// so it belongs to the GUI thread.
    static QByteArray key(const GaugeRenderer& renderer, const QSize& size, double dpr);

    /// The images kept under key; none where there are none or they cannot be used.
    std::optional<GaugeImageCache::Images> load(const QByteArray& key) const;
    /// Keeps images under key; false where they could not be written. Safe on any thread.
    bool store(const QByteArray& key, const GaugeImageCache::Images& images) const;

private:
    QString pathOf(const QByteArray& key) const;
    void trim() const;

    QString m_directory;
    int64_t m_budget;
};

} // namespace gaugectl
