#include "InputFile.h"

#include "gaugectl/format/DlgInitWriter.h"
#include "gaugectl/format/GaugeStream.h"
#include "platform/DlgInit.h"
#include "platform/LittleEndian.h"

#include <fstream>
#include <iterator>

namespace gaugestream {

namespace {

// Far above any stream or resource this tool deals with; a larger file is refused unread.
constexpr std::streamoff kMaxInputSize = std::streamoff { 64 } * 1024 * 1024;

} // namespace

InputKind classifyInput(std::span<const uint8_t> bytes)
{
    if (bytes.size() == 2 && bytes[0] == 0 && bytes[1] == 0)
        return InputKind::Resource;
    if (bytes.size() < 4 || platform::readLe32(bytes, 0) == gaugefmt::kFormatVersion)
        return InputKind::Stream;
    const uint16_t message = platform::readLe16(bytes, 2);
    return message == gaugefmt::kDlgInitOleControlMessage ? InputKind::Resource : InputKind::Stream;
}

bool readInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxInputSize) {
        error = path + ": not a regular file of at most 64 MiB";
        return false;
    }
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool writeOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out)
        out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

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
    const platform::DlgInitParse parsed = platform::parseDlgInit(file);
    if (!parsed.ok()) {
        error = parsed.error;
        return false;
    }
    if (*record >= parsed.records.size()) {
        error = "the resource has " + std::to_string(parsed.records.size()) + " records; record "
            + std::to_string(*record) + " does not exist";
        return false;
    }
    const platform::DlgInitRecord& chosen = parsed.records[*record];
    if (chosen.message != gaugefmt::kDlgInitOleControlMessage) {
        error = "record " + std::to_string(*record) + " has message " + std::to_string(chosen.message)
            + ", not a control's stream";
        return false;
    }
    std::string streamError;
    const auto stream = platform::oleControlStream(chosen.data, &streamError);
    if (!streamError.empty()) {
        error = streamError;
        return false;
    }
    out.bytes = stream;
    out.offsetInFile = static_cast<size_t>(stream.data() - file.data());
    out.description = "record " + std::to_string(*record) + " (control " + std::to_string(chosen.controlId) + ")";
    return true;
}

} // namespace gaugestream
