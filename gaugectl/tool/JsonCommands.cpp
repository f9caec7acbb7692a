/*
 * Converts a gauge state between its binary stream and JSON text, leaving the conversion itself to
 * the gauge library and settling here what counts as bad input and what as a failed write. Each
 * file conversion finishes in memory before writeWhole touches the output, so refused input never
 * disturbs an existing file. streamOfJsonInput writes no file: it turns JSON input into stream
 * bytes, so that code working on streams can take either form.
 */
#include "JsonCommands.h"

#include "OutputFile.h"

#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"

#include <QSaveFile>

#include <iostream>

namespace gaugectl::tool {

namespace {

bool writeStandardOutput(const char* data, qint64 size, std::string& error)
{
    // The flush comes before the test because buffered bytes can still fail to go out; without it
    // a full disk or closed pipe could pass as success.
    std::cout.write(data, size);
    std::cout.flush();
    if (!std::cout) {
        error = "cannot write to standard output";
        return false;
    }
    return true;
}

// Writes to a temporary file beside out and renames it over out at the end, so that a failed
// write leaves out as it was; "-" is standard output.
bool writeWhole(const std::string& out, const char* data, qint64 size, std::string& error)
{
    if (out == kStandardOutput)
        return writeStandardOutput(data, size, error);
    if (!checkOutputFile(out, error))
        return false;
    QSaveFile file(QString::fromStdString(out));
    // The order matters: commit does the rename, so a failed open or a short write stops before it
    // and the temporary file is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.commit()) {
        error = "cannot write " + out + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace

JsonOutcome streamToJsonFile(std::span<const uint8_t> stream, const std::string& out, std::string& error)
{
    const auto json = gaugectl::streamToJson(stream);
    if (!json) {
        error = json.error().message();
        return JsonOutcome::Invalid;
    }
    const QByteArray& text = json.value();
    return writeWhole(out.empty() ? kStandardOutput : out, text.constData(), text.size(), error) ? JsonOutcome::Done
                                                                                                 : JsonOutcome::Failed;
}

bool streamOfJsonInput(std::span<const uint8_t> input, std::vector<uint8_t>& stream, gaugectl::LookExtras& extras,
                       std::string& error)
{
    // Cleared first, because an empty stream with a true result is how the caller learns that the
    // input was not JSON; extras is then left untouched.
    stream.clear();
    if (!gaugectl::isJsonText(input))
        return true;
    // fromRawData borrows the bytes without copying them, so input must outlive this array.
    auto read = gaugectl::lookFromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(input.data()), qsizetype(input.size())));
    if (!read) {
        error = read.error().message();
        return false;
    }
    stream = gaugectl::format::writeGaugeState(read.value().state);
    extras = std::move(read).value().extras;
    return true;
}

JsonOutcome jsonToStreamFile(std::span<const uint8_t> json, const std::string& out, bool drop,
                             std::vector<std::string>& dropped, std::string& error)
{
    auto look = gaugectl::lookFromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(json.data()), qsizetype(json.size())));
    if (!look) {
        error = look.error().message();
        return JsonOutcome::Invalid;
    }
    const std::vector<std::string>& members = look.value().extras.members;
    // On this refusal dropped stays as the caller passed it; only the error names the members.
    if (!members.empty() && !drop) {
        std::string named;
        for (const std::string& member : members)
            named += "\n  " + member;
        error = "a stream cannot hold these members of the look (--drop-extensions writes it without them):" + named;
        return JsonOutcome::Invalid;
    }
    // Set before the write, so dropped is filled even when the outcome is Failed.
    dropped = members;
    const std::vector<uint8_t> bytes = gaugectl::format::writeGaugeState(look.value().state);
    return writeWhole(out, reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()), error)
        ? JsonOutcome::Done
        : JsonOutcome::Failed;
}

} // namespace gaugectl::tool
