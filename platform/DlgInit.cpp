/*
 * Walks control data as a run of records ended by a zero id, checking each length against the
 * bytes left. Malformed input gives an error text beside the records already read. A second step
 * skips the counted characters that lead a record's data and returns the rest.
 */
#include "DlgInit.h"

#include "LittleEndian.h"

namespace platform {

namespace {

constexpr size_t kRecordHeader = 8;

} // namespace

DlgInitParse parseDlgInit(std::span<const uint8_t> resource)
{
    DlgInitParse out;
    size_t at = 0;
    for (;;) {
        // Each record is checked to fit before at moves past it, so this subtraction cannot wrap.
        if (resource.size() - at < 2) {
            out.error = "control data: no terminating zero at offset " + std::to_string(at);
            return out;
        }
        const uint16_t id = readLe16(resource, at);
        if (id == 0) {
            at += 2;
            if (at != resource.size())
                out.error = "control data: " + std::to_string(resource.size() - at) + " bytes after the terminator";
            return out;
        }
        if (resource.size() - at < kRecordHeader) {
            out.error = "control data: record header cut short at offset " + std::to_string(at);
            return out;
        }
        const uint32_t length = readLe32(resource, at + 4);
        if (length > resource.size() - at - kRecordHeader) {
            out.error = "control data: record at offset " + std::to_string(at) + " claims "
                + std::to_string(length) + " bytes, past the end";
            return out;
        }
        out.records.push_back({ id, readLe16(resource, at + 2), at, resource.subspan(at + kRecordHeader, length) });
        at += kRecordHeader + length;
    }
}

// The result views recordData's bytes. It is also empty, with no error, when the skip ends exactly
// at the end.
std::span<const uint8_t> oleControlStream(std::span<const uint8_t> recordData, std::string* error)
{
    if (recordData.size() < 4) {
        if (error)
            *error = "control record: data shorter than its leading count";
        return {};
    }
    // Widened to 64 bits so that doubling a huge count cannot wrap; a count of 3 skips 4 + 2 * 3 =
    // 10 bytes.
    const uint64_t skip = 4 + 2 * static_cast<uint64_t>(readLe32(recordData, 0));
    if (skip > recordData.size()) {
        if (error)
            *error = "control record: leading characters run past the data";
        return {};
    }
    return recordData.subspan(static_cast<size_t>(skip));
}

} // namespace platform
