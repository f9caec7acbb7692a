/*
 * Keeps the rendered images of gauges on disk, so that a gauge whose pixels would come out the
 * same need not be drawn again. key() hashes what decides the pixels, and the hash names the file.
 * load() reads that file back and checks it before handing out images; store() writes the same
 * layout and then calls trim() to hold the folder to its budget. A failed load or store shows in
 * the return value, and the gauge can still be drawn without the cache. The methods share no state
 * in memory beyond the folder's path and the budget.
 */
#include "gaugectl/core/GaugeDiskCache.h"

#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/LookTuning.h"
#include "gaugectl/format/GaugeStream.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace gaugectl {

namespace {

const QLoggingCategory& lcDiskCache()
{
    static const QLoggingCategory category("vorandel.gauge.cache");
    return category;
}

// The layout of a file, bumped whenever it changes:
//   8 bytes   magic "VGIMAGES"
//   u32       format version
//   u32       key length, then the key
//   u64       payload length
//   u32       CRC-32 of the payload
//   payload   the static layers and the cap as images (each as width, height and ratio followed by
//             its rows), the cap's origin, the count of needles, then for each needle its body
//             and its shadow as images and their origin
constexpr char kMagic[8] = {'V', 'G', 'I', 'M', 'A', 'G', 'E', 'S'};
// Also hashed into the key, so a bump changes the file names: older files are no longer looked up
// and are left for trim() to remove.
constexpr quint32 kFormatVersion = 2;
// Bounds what a damaged size can ask for: a row is at most 16384 * 4 = 65536 bytes, an image at
// most 1 GiB.
constexpr int kLargestSide = 16384;
constexpr auto kSuffix = ".gimg";
// A file being written by another program is left alone this long before it counts as left over.
constexpr qint64 kLeftOverSeconds = 600;

// The GNU build id of the object this code was linked into, which changes with every build that
// changes it; where there is none, the object's path, size and time.
QByteArray libraryBuild()
{
    static const QByteArray build = [] {
        struct Search {
            uintptr_t address;
            QByteArray id;
        } search{reinterpret_cast<uintptr_t>(&libraryBuild), {}};
        // Visits the loaded objects until the callback returns non-zero. The address of this very
        // function picks out the right one, whether the code sits in a shared library or in the
        // program itself.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) -> int {
                auto* s = static_cast<Search*>(data);
                bool mine = false;
                for (int i = 0; i < info->dlpi_phnum && !mine; ++i) {
                    const ElfW(Phdr)& p = info->dlpi_phdr[i];
                    const uintptr_t start = info->dlpi_addr + p.p_vaddr;
                    mine = p.p_type == PT_LOAD && s->address >= start && s->address < start + p.p_memsz;
                }
                if (!mine)
                    return 0;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& p = info->dlpi_phdr[i];
                    if (p.p_type != PT_NOTE)
                        continue;
                    const auto* note = reinterpret_cast<const unsigned char*>(info->dlpi_addr + p.p_vaddr);
                    const auto* end = note + p.p_memsz;
                    while (note + sizeof(ElfW(Nhdr)) <= end) {
                        ElfW(Nhdr) header;
                        std::memcpy(&header, note, sizeof header);
                        const auto* name = note + sizeof header;
                        // Name and descriptor are each padded to 4 bytes: a name of 5 takes 8. A
                        // 12-byte header, a 4-byte name and a 20-byte id put the next note 36
                        // bytes on.
                        const auto* desc = name + ((header.n_namesz + 3) & ~3u);
                        if (desc + header.n_descsz > end)
                            break;
                        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                            s->id = QByteArray(reinterpret_cast<const char*>(desc), static_cast<int>(header.n_descsz));
                            return 1;
                        }
                        note = desc + ((header.n_descsz + 3) & ~3u);
                    }
                }
                // The right object has been searched, so the walk stops even without an id; the
                // empty id then leads to the fallback below.
                return 1;
            },
            &search);
        if (!search.id.isEmpty())
            return search.id;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&libraryBuild), &info) == 0 || !info.dli_fname)
            return QByteArray("unknown build");
        // The path alone would stay the same after a rebuild, so size and modification time are
        // joined to it.
        const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
        return file.absoluteFilePath().toUtf8() + '|' + QByteArray::number(file.size()) + '|'
            + QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    }();
    return build;
}

// A null image is written as width 0, height 0 and ratio 1 with no rows, which readImage()
// accepts, so an absent image survives the round trip.
void writeImage(QDataStream& out, const QImage& image)
{
    out << qint32(image.width()) << qint32(image.height()) << image.devicePixelRatio();
    const QImage pixels = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int rowBytes = pixels.width() * 4;
    for (int y = 0; y < pixels.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
}

bool readImage(QDataStream& in, QImage& image)
{
    qint32 width = 0;
    qint32 height = 0;
    double dpr = 0;
    in >> width >> height >> dpr;
    // Checked before anything is allocated. Written as a negated range, the ratio test also
    // refuses NaN, which fails both comparisons.
    if (in.status() != QDataStream::Ok || width < 0 || height < 0 || width > kLargestSide || height > kLargestSide
        || !(dpr > 0 && dpr <= 16))
        return false;
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // A null image is right where a side is zero; with both sides positive it means the memory
    // could not be had.
    if (width > 0 && height > 0 && image.isNull())
        return false;
    image.setDevicePixelRatio(dpr);
    const int rowBytes = width * 4;
    for (int y = 0; y < height; ++y) {
        if (in.readRawData(reinterpret_cast<char*>(image.scanLine(y)), rowBytes) != rowBytes)
            return false;
    }
    return true;
}

quint32 crcOf(const QByteArray& bytes)
{
    return static_cast<quint32>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

// Logged once a process: a cache that cannot be written says so once, not once a gauge.
void warnUnwritable(const QString& what, const QString& why)
{
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qCWarning(lcDiskCache, "gauge image cache: cannot write %s (%s); gauges are drawn without it",
                  qPrintable(what), qPrintable(why));
}

} // namespace

GaugeDiskCache::GaugeDiskCache(QString directory, int64_t budget)
    : m_directory(std::move(directory))
    , m_budget(budget)
{
}

std::shared_ptr<const GaugeDiskCache> GaugeDiskCache::standard()
{
    // Decided once, on the first call, so later changes to the variable or to the application's
    // name, which Qt puts into the cache path, have no effect. The result is null when the cache
    // is switched off or Qt names no cache folder, so callers must test it.
    static const std::shared_ptr<const GaugeDiskCache> cache = []() -> std::shared_ptr<const GaugeDiskCache> {
        // Trimmed and lowered, so " Off " counts as off; an unset variable reads as empty and
        // leaves the cache on.
        const QByteArray setting = qgetenv("VORANDEL_GAUGE_CACHE").trimmed().toLower();
        if (setting == "0" || setting == "off" || setting == "no" || setting == "false")
            return nullptr;
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (base.isEmpty())
            return nullptr;
        return std::make_shared<const GaugeDiskCache>(base + QStringLiteral("/gauge-images"));
    }();
    return cache;
}

// Whatever can change the pixels has to go into the hash, or an old image would be shown for a
// changed gauge; an input too many only costs a redraw. QDataStream writes a length before each
// string, so "ab", "c" and "a", "bc" give different bytes.
QByteArray GaugeDiskCache::key(const GaugeRenderer& renderer, const QSize& size, double dpr)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(renderer.state());
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size())));
    QByteArray rest;
    QDataStream out(&rest, QIODevice::WriteOnly);
    // The Qt version and the build stand for the drawing code, whose changes can alter the pixels
    // of an unchanged look.
    out << kFormatVersion << size << dpr << QByteArray(qVersion()) << libraryBuild();
    // What a JSON look says beyond its stream and changes the pixels: the scale's mapping and the
    // labels' texts. (Colours that follow the palette are in the stream as resolved.)
    const ScaleMapping& scale = renderer.look().scale;
    out << int(scale.kind) << quint64(scale.points.size());
    for (const ScaleMapping::Point& p : scale.points)
        out << p.value << p.fraction;
    // The labels' fonts as the font database resolves them today.
    for (const LabelsLook& labels : renderer.look().labels) {
        QFont font;
        font.setFamilies({labels.family(), QString::fromLatin1(look::kLabelFallbackFamily)});
        // Installing a font that was missing changes the resolved family and so the key, though
        // the look still asks for the same name.
        const QFontInfo resolved(font);
        out << labels.family() << resolved.family() << resolved.styleName();
        const LabelText& text = labels.text;
        out << text.prefix << text.suffix << text.divide << text.locale << quint64(text.custom.size());
        for (const LabelText::Custom& c : text.custom)
            out << c.value << c.text;
    }
    hash.addData(rest);
    return hash.result().toHex();
}

QString GaugeDiskCache::pathOf(const QByteArray& key) const
{
    return m_directory + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1String(kSuffix);
}

// Gives images only when the whole file checks out. A file that opens but fails a check is
// deleted, so it is not read and refused again next time.
std::optional<GaugeImageCache::Images> GaugeDiskCache::load(const QByteArray& key) const
{
    const QString path = pathOf(key);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;   // not kept yet, or gone: drawn as without a cache
    const auto refuse = [&](const char* why) -> std::optional<GaugeImageCache::Images> {
        qCWarning(lcDiskCache, "gauge image cache: ignoring %s: %s; drawing the gauge anew", qPrintable(path), why);
        file.close();
        QFile::remove(path);
        return std::nullopt;
    };
    if (file.size() > m_budget)
        return refuse("larger than the whole cache");
    const QByteArray bytes = file.readAll();

    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    char magic[sizeof kMagic] = {};
    quint32 version = 0;
    quint32 keyLength = 0;
    if (in.readRawData(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return refuse("not a gauge image file");
    in >> version;
    if (in.status() != QDataStream::Ok || version != kFormatVersion)
        return refuse("written in another format version");
    in >> keyLength;
    // Compared before it sizes storedKey, so a damaged length cannot cause a large allocation.
    if (in.status() != QDataStream::Ok || keyLength != static_cast<quint32>(key.size()))
        return refuse("written for another gauge");
    QByteArray storedKey(static_cast<qsizetype>(keyLength), Qt::Uninitialized);
    if (in.readRawData(storedKey.data(), static_cast<int>(keyLength)) != static_cast<int>(keyLength) || storedKey != key)
        return refuse("written for another gauge");
    quint64 payloadLength = 0;
    quint32 crc = 0;
    in >> payloadLength >> crc;
    // With the 64-character key from key(), the header takes 8 + 4 + 4 + 64 + 8 + 4 = 92 bytes.
    // The payload must fill the rest exactly, so surplus bytes are refused as well as missing
    // ones.
    const qint64 payloadStart = in.device()->pos();
    if (in.status() != QDataStream::Ok || payloadLength != static_cast<quint64>(bytes.size() - payloadStart))
        return refuse("truncated");
    const QByteArray payload = bytes.mid(payloadStart);
    if (crcOf(payload) != crc)
        return refuse("corrupt (checksum differs)");

    // Byte order, precision and the order of the reads must match store(); a change on one side
    // needs the other and a new format version.
    QDataStream body(payload);
    body.setByteOrder(QDataStream::LittleEndian);
    body.setFloatingPointPrecision(QDataStream::DoublePrecision);
    GaugeImageCache::Images images;
    for (QImage* image : {&images.staticLayers, &images.cap}) {
        if (!readImage(body, *image))
            return refuse("malformed image");
    }
    body >> images.capOrigin;
    quint32 needles = 0;
    body >> needles;
    // Each needle takes bytes of its own, so a count beyond what is left fails at the first
    // image missing; nothing is reserved from it.
    for (quint32 i = 0; i < needles && body.status() == QDataStream::Ok; ++i) {
        GaugeImageCache::NeedleImages needle;
        if (!readImage(body, needle.body) || !readImage(body, needle.shadow))
            return refuse("malformed image");
        body >> needle.origin;
        images.needles.push_back(std::move(needle));
    }
    // The origins and the count are read without a check of their own: a failed read stays in the
    // stream's status and is caught here, as are bytes left over.
    if (body.status() != QDataStream::Ok || !body.atEnd())
        return refuse("malformed");
    return images;
}

bool GaugeDiskCache::store(const QByteArray& key, const GaugeImageCache::Images& images) const
{
    QByteArray payload;
    {
        QDataStream body(&payload, QIODevice::WriteOnly);
        body.setByteOrder(QDataStream::LittleEndian);
        body.setFloatingPointPrecision(QDataStream::DoublePrecision);
        for (const QImage* image : {&images.staticLayers, &images.cap})
            writeImage(body, *image);
        body << images.capOrigin << static_cast<quint32>(images.needles.size());
        for (const GaugeImageCache::NeedleImages& needle : images.needles) {
            writeImage(body, needle.body);
            writeImage(body, needle.shadow);
            body << needle.origin;
        }
    }
    QByteArray head;
    {
        QDataStream out(&head, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData(kMagic, sizeof kMagic);
        out << kFormatVersion << static_cast<quint32>(key.size());
        out.writeRawData(key.constData(), static_cast<int>(key.size()));
        out << static_cast<quint64>(payload.size()) << crcOf(payload);
    }
    // A file larger than the budget would be removed by trim() at once and refused by load(), so
    // it is not written at all.
    if (head.size() + payload.size() > m_budget)
        return false;

    if (!QDir().mkpath(m_directory)) {
        warnUnwritable(m_directory, QStringLiteral("the folder cannot be made"));
        return false;
    }
    // Written under a temporary name and renamed into place whole; a failure removes the
    // temporary file.
    QSaveFile file(pathOf(key));
    if (!file.open(QIODevice::WriteOnly)) {
        warnUnwritable(m_directory, file.errorString());
        return false;
    }
    if (file.write(head) != head.size() || file.write(payload) != payload.size() || !file.commit()) {
        warnUnwritable(file.fileName(), file.errorString());
        file.cancelWriting();
        return false;
    }
    trim();
    return true;
}

// Adds up sizes from newest to oldest and removes files from the point where the sum passes the
// budget. With a budget of 100 and sizes 60, 50 and 10, the sums are 60, 110 and 120, so the last
// two go. Age counts from writing, as load() leaves the time alone.
void GaugeDiskCache::trim() const
{
    const QDir dir(m_directory);
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);   // newest first
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int64_t total = 0;
    for (const QFileInfo& file : files) {
        // QSaveFile's temporary names carry extra characters after the suffix and so land here. So
        // does any other file without the suffix, which means the folder must belong to the cache
        // alone.
        if (!file.fileName().endsWith(QLatin1String(kSuffix))) {
            // A temporary file another writer left behind when it was ended mid-write.
            if (file.lastModified().secsTo(now) > kLeftOverSeconds)
                QFile::remove(file.absoluteFilePath());
            continue;
        }
        total += file.size();
        if (total > m_budget)
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace gaugectl
