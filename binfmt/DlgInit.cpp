/*
 * Walks and builds the same record layout through Reader and Writer, so the fields must keep the
 * same order and width on both sides. The parsed records hold spans into the caller's resource,
 * and oleControlStream narrows such a span without copying, so the resource has to outlive both.
 * For writing, oleControlRecordData prepares one entry's data and writeDlgInit lays the entries
 * out.
 */
#include "binfmt/DlgInit.h"

#include "binfmt/Reader.h"
#include "binfmt/Writer.h"

#include <cassert>
#include <limits>
#include <string>

namespace binfmt {

namespace {

constexpr std::string_view kFormat = "control data";

} // namespace

DlgInitParse parseDlgInit(std::span<const uint8_t> resource)
{
    DlgInitParse out;
    Reader in(resource, kFormat);
    for (;;) {
        const size_t at = in.position();
        if (in.remaining() < kDlgInitTerminatorSize) {
            out.error = makeError(kFormat, "no terminating zero", at);
            return out;
        }
        const uint16_t id = in.u16("control id");
        if (id == 0) {
            if (!in.atEnd())
                out.error = makeError(kFormat, std::to_string(in.remaining()) + " bytes after the terminator", in.position());
            return out;
        }
        // The id is already consumed, so six header bytes must be left. The error still points at
        // the record's start, not at the cut.
        if (in.remaining() < kDlgInitRecordHeaderSize - 2) {
            out.error = makeError(kFormat, "record header cut short", at);
            return out;
        }
        const uint16_t message = in.u16("message");
        const uint32_t length = in.u32("data length");
        // Tested before the read, so bytes() below cannot fail and no record with empty data is
        // kept in place of a damaged one.
        if (length > in.remaining()) {
            out.error = makeError(kFormat, "record claims " + std::to_string(length) + " bytes, past the end", at);
            return out;
        }
        out.records.push_back({ id, message, at, in.bytes(length, "record data") });
    }
}

Result<std::span<const uint8_t>> oleControlStream(std::span<const uint8_t> recordData)
{
    Reader in(recordData, "control record");
    const uint32_t count = in.u32("leading count");
    if (in.failed())
        return in.error();
    // Widened before doubling: a count of 0xFFFFFFFF gives 0x1FFFFFFFE, where 32 bits would wrap
    // to 0xFFFFFFFE.
    const uint64_t skip = 2 * static_cast<uint64_t>(count);
    if (skip > in.remaining())
        return makeError("control record", "leading characters run past the data", 0);
    in.skip(static_cast<size_t>(skip));
    return recordData.subspan(in.position());
}

std::vector<uint8_t> oleControlRecordData(std::span<const uint8_t> stream)
{
    std::vector<uint8_t> data;
    data.reserve(kOleControlLeadSize + stream.size());
    Writer out(data);
    out.u32(0);
    out.bytes(stream);
    return data;
}

std::vector<uint8_t> writeDlgInit(std::span<const DlgInitEntry> entries)
{
    std::vector<uint8_t> bytes;
    Writer out(bytes);
    for (const DlgInitEntry& entry : entries) {
        // With NDEBUG these checks vanish: a zero id would end the walk early, and an oversized
        // length would be cut to 32 bits.
        assert(entry.controlId != 0);
        assert(entry.data.size() <= std::numeric_limits<uint32_t>::max());
        out.u16(entry.controlId);
        out.u16(entry.message);
        out.u32(static_cast<uint32_t>(entry.data.size()));
        out.bytes(entry.data);
    }
    out.u16(0);
    return bytes;
}

} // namespace binfmt
