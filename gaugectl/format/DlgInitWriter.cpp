/*
 * Builds the dialog resource in memory, byte by byte and low byte first. The panel's resource is
 * made from the inside out: each gauge state is written as a stream, wrapped as control data, and
 * collected as an entry, and the entries are then written in order. The sizes are checked twice,
 * by arithmetic at compile time and by the finished length in writePanelDlgInit().
 */
#include "gaugectl/format/DlgInitWriter.h"

#include "gaugectl/format/GaugeLooks.h"
#include "gaugectl/format/GaugeStream.h"

#include <cassert>
#include <limits>

namespace gaugefmt {

namespace {

// With 24 gauges each record takes 1508 bytes, 12 of them header and lead, and 24 times 1508 plus
// 2 is 36194.
static_assert(kPanelDlgInitSize
              == kPanelGaugeCount * (kDlgInitRecordHeaderSize + kOleControlLeadSize + kPanelStreamSize)
                  + kDlgInitTerminatorSize);

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

} // namespace

std::vector<uint8_t> oleControlRecordData(std::span<const uint8_t> stream)
{
    std::vector<uint8_t> data;
    data.reserve(kOleControlLeadSize + stream.size());
    put32(data, 0);
    data.insert(data.end(), stream.begin(), stream.end());
    return data;
}

std::vector<uint8_t> writeDlgInit(std::span<const DlgInitEntry> entries)
{
    std::vector<uint8_t> out;
    for (const DlgInitEntry& entry : entries) {
        // These checks vanish when asserts are disabled, so the caller must keep both rules.
        assert(entry.controlId != 0);
        assert(entry.data.size() <= std::numeric_limits<uint32_t>::max());
        put16(out, entry.controlId);
        put16(out, entry.message);
        put32(out, static_cast<uint32_t>(entry.data.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    put16(out, 0);
    return out;
}

std::vector<uint8_t> writePanelDlgInit()
{
    std::vector<DlgInitEntry> entries;
    for (int i = 0; i < kPanelGaugeCount; ++i) {
        const auto stream = writeGaugeState(panelGaugeState(i));
        entries.push_back({ static_cast<uint16_t>(kPanelFirstControlId + i), kDlgInitOleControlMessage,
                            oleControlRecordData(stream) });
    }
    auto resource = writeDlgInit(entries);
    assert(resource.size() == kPanelDlgInitSize);
    return resource;
}

} // namespace gaugefmt
