/*
 * Reads an input file whole and picks one gauge stream out of it as a view, without copying.
 * classifyInput tells a bare stream from a resource by the leading bytes, and selectStream follows
 * that answer, so the bytes filled by readInputFile must outlive the SelectedStream.
 */
#include "InputFile.h"

#include "binfmt/DlgInit.h"
#include "binfmt/Reader.h"
#include "gaugectl/format/BoundedFile.h"
#include "gaugectl/format/GaugeStream.h"

#include <utility>

namespace gaugectl::tool {

InputKind classifyInput(std::span<const uint8_t> bytes)
{
    // Two zero bytes count as a resource without records. This has to come before the size test,
    // which would call them a stream.
    if (bytes.size() == 2 && bytes[0] == 0 && bytes[1] == 0)
        return InputKind::Resource;
    // The size test also guards the four-byte read beside it.
    if (bytes.size() < 4 || binfmt::u32At(bytes, 0) == gaugectl::format::kFormatVersion)
        return InputKind::Stream;
    // A record starts with its control id and then its message: E8 03 76 03 is control 1000 with
    // message 886, hence a resource.
    return binfmt::u16At(bytes, 2) == binfmt::kDlgInitOleControl ? InputKind::Resource : InputKind::Stream;
}

bool readInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    auto read = gaugectl::format::readBoundedFile(path);
    if (!read) {
        error = path + ": " + read.error();
        return false;
    }
    bytes = std::move(read).value();
    return true;
}

// out is written only on success; each refusal sets error and leaves it alone.
bool selectStream(std::span<const uint8_t> file, std::optional<size_t> record, SelectedStream& out, std::string& error)
{
    if (classifyInput(file) == InputKind::Stream) {
        if (record) {
            error = "the file is a single stream, not a resource; drop --record";
            return false;
        }
        out = { file, 0, "stream" };
        return true;
    }
    if (!record) {
        error = "the file is a resource; choose a stream with --record N";
        return false;
    }
    const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(file);
    if (!parsed.ok()) {
        error = parsed.error->message;
        return false;
    }
    // Records count from 0, so with three of them 2 is the last accepted and 3 is refused.
    if (*record >= parsed.records.size()) {
        error = "the resource has " + std::to_string(parsed.records.size()) + " records; record "
            + std::to_string(*record) + " does not exist";
        return false;
    }
    const binfmt::DlgInitRecord& chosen = parsed.records[*record];
    if (chosen.message != binfmt::kDlgInitOleControl) {
        error = "record " + std::to_string(*record) + " has message " + std::to_string(chosen.message)
            + ", not a control's stream";
        return false;
    }
    const auto stream = binfmt::oleControlStream(chosen.data);
    if (!stream) {
        error = stream.error().message;
        return false;
    }
    out.bytes = stream.value();
    // The subtraction relies on the stream being a view into file; a copy would make the two
    // pointers unrelated.
    out.offsetInFile = static_cast<size_t>(out.bytes.data() - file.data());
    out.description = "record " + std::to_string(*record) + " (control " + std::to_string(chosen.controlId) + ")";
    return true;
}

} // namespace gaugectl::tool
