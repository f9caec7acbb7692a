#pragma once

// The dialog control-initialisation resource: records of (control id, message, data) that follow
// one another directly, all little-endian, closed by a 16-bit zero. The reader and the writer of
// the layout side by side; neither creates anything. Standard library only.

#include "binfmt/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace binfmt {

constexpr uint16_t kDlgInitOleControl = 0x0376;   // create an ActiveX control, load it from a stream
constexpr size_t kDlgInitRecordHeaderSize = 8;    // id, message, 32-bit data length
constexpr size_t kDlgInitTerminatorSize = 2;
constexpr size_t kOleControlLeadSize = 4;         // the leading count of 16-bit characters

struct DlgInitRecord {
    uint16_t controlId = 0;
    uint16_t message = 0;
    size_t offset = 0;                    // of the record in the resource
    std::span<const uint8_t> data;        // the record's data bytes
};

struct DlgInitParse {
    std::vector<DlgInitRecord> records;   // the records read before any error
    std::optional<Error> error;           // none when the resource was read to its terminator
    bool ok() const { return !error; }
};

// Walks the records up to the 16-bit zero that closes the resource. Every read is bounds-checked;
// a record whose data runs past the end, a missing terminator or bytes after it are errors.
DlgInitParse parseDlgInit(std::span<const uint8_t> resource);

// The state stream inside an OLE control record's data: a 32-bit count of 16-bit characters to pass
// over, those characters, then the stream. Offsets of errors count from the record data's first byte.
Result<std::span<const uint8_t>> oleControlStream(std::span<const uint8_t> recordData);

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

} // namespace binfmt
