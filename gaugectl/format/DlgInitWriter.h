#pragma once

// Writes a dialog control-initialisation resource: records of (control id, message, data) one after
// another, closed by a 16-bit zero, all little-endian. platform::parseDlgInit reads what this writes.
// Standard library only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gaugefmt {

constexpr uint16_t kDlgInitOleControlMessage = 0x0376;   // create an ActiveX control, load it from a stream
constexpr size_t kDlgInitRecordHeaderSize = 8;            // id, message, 32-bit data length
constexpr size_t kDlgInitTerminatorSize = 2;
constexpr size_t kOleControlLeadSize = 4;                 // the leading count of 16-bit characters
constexpr size_t kPanelDlgInitSize = 36194;               // the panel's resource, 24 records and the zero

struct DlgInitEntry {
    uint16_t controlId = 0;
    uint16_t message = 0;
    std::vector<uint8_t> data;
};

// The data of an OLE control record: a leading count of 0, then the stream.
std::vector<uint8_t> oleControlRecordData(std::span<const uint8_t> stream);

// The records in order, then the terminating zero. Every record's data must fit a 32-bit length
// and no control id may be 0 (that would read as the terminator).
std::vector<uint8_t> writeDlgInit(std::span<const DlgInitEntry> entries);

// The gauge panel's resource: one OLE control record per gauge, ids 1000 to 1023, each holding the
// gauge's stream from panelGaugeState().
std::vector<uint8_t> writePanelDlgInit();

} // namespace gaugefmt
