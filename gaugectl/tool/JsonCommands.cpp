#include "JsonCommands.h"

#include "OutputFile.h"

#include "gaugectl/core/LookJson.h"

#include <QSaveFile>

#include <iostream>

namespace gaugectl::tool {

namespace {

bool writeStandardOutput(const char* data, qint64 size, std::string& error)
{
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

bool streamOfJsonInput(std::span<const uint8_t> input, std::vector<uint8_t>& stream, std::string& error)
{
    stream.clear();
    if (!gaugectl::isJsonText(input))
        return true;
    auto read = gaugectl::jsonToStream(
        QByteArray::fromRawData(reinterpret_cast<const char*>(input.data()), qsizetype(input.size())));
    if (!read) {
        error = read.error().message();
        return false;
    }
    stream = std::move(read).value();
    return true;
}

JsonOutcome jsonToStreamFile(std::span<const uint8_t> json, const std::string& out, std::string& error)
{
    const auto stream = gaugectl::jsonToStream(
        QByteArray::fromRawData(reinterpret_cast<const char*>(json.data()), qsizetype(json.size())));
    if (!stream) {
        error = stream.error().message();
        return JsonOutcome::Invalid;
    }
    const std::vector<uint8_t>& bytes = stream.value();
    return writeWhole(out, reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()), error)
        ? JsonOutcome::Done
        : JsonOutcome::Failed;
}

} // namespace gaugectl::tool
