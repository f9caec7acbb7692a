/*
 * Loads the numbered look files into one table on first use and serves every request from it.
 * testLook fills the table through readLook, and the other public functions reach a look through
 * testLook, so they share its bounds check and its abort on a file that does not read.
 */
#include "TestLooks.h"

#include "binfmt/DlgInit.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"

#include <QString>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace gaugetest {

namespace {

gaugectl::format::GaugeState readLook(int index)
{
    const QString path = QStringLiteral(GAUGE_TEST_LOOKS_DIR "/look-%1.json").arg(kFirstLookId + index);
    // readLookFile gives a stream only where readGaugeState accepts it.
    const auto stream = gaugectl::readLookFile(path);
    if (!stream) {
        (void)std::fprintf(stderr, "test look %s: %s\n", qPrintable(path), stream.error().message().c_str());
        std::abort();
    }
    return gaugectl::format::readGaugeState(stream.value()).value();
}

} // namespace

const gaugectl::format::GaugeState& testLook(int index)
{
    // The first call reads all the looks, so one bad file aborts even a test that wants another
    // look. The language runs the initialiser once even with several threads, and the returned
    // references last until the program exits.
    static const std::array<gaugectl::format::GaugeState, kLookCount> looks = [] {
        std::array<gaugectl::format::GaugeState, kLookCount> all;
        for (int i = 0; i < kLookCount; ++i)
            all[size_t(i)] = readLook(i);
        return all;
    }();
    // A negative index turns into a huge size_t, so at() throws for it just as it does for 24.
    return looks.at(size_t(index));
}

std::vector<uint8_t> testLookStream(int index)
{
    return gaugectl::format::writeGaugeState(testLook(index));
}

std::vector<uint8_t> testLooksResource()
{
    std::vector<binfmt::DlgInitEntry> entries;
    entries.reserve(kLookCount);
    for (int i = 0; i < kLookCount; ++i)
        entries.push_back({ static_cast<uint16_t>(kFirstLookId + i), binfmt::kDlgInitOleControl,
                            binfmt::oleControlRecordData(testLookStream(i)) });
    return binfmt::writeDlgInit(entries);
}

bool isRoundDial(int index)
{
    return testLook(index).findByKind(gaugectl::format::kKindBackground) != nullptr;
}

} // namespace gaugetest
