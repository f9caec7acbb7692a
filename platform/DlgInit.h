#pragma once

// The dialog control-initialisation resource: records of (control id, message, data) that follow
// one another directly and end with a 16-bit zero. A pure reader over bytes; it creates nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The message that asks the control container to create an ActiveX control and load its state.
constexpr uint16_t kDlgInitOleControl = 0x0376;

struct DlgInitRecord {
    uint16_t controlId = 0;
    uint16_t message = 0;
    size_t offset = 0;                    // of the record in the resource
    std::span<const uint8_t> data;        // the record's data bytes
};

struct DlgInitParse {
    std::vector<DlgInitRecord> records;
    std::string error;                    // empty when the resource was read to its terminator
    bool ok() const { return error.empty(); }
};

// Walks the records up to the 16-bit zero that closes the resource. Every read is bounds-checked;
// a record whose data runs past the end, a missing terminator or bytes after it are errors.
DlgInitParse parseDlgInit(std::span<const uint8_t> resource);

// The state stream inside an OLE control record's data: a 32-bit count of 16-bit characters to pass
// over, those characters, then the stream. Returns an empty span and sets error on a bad count.
std::span<const uint8_t> oleControlStream(std::span<const uint8_t> recordData, std::string* error);

} // namespace platform
