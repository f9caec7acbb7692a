// gauge-stream: prints, checks and draws gauge state streams, alone or in a control-initialisation
// resource.

#include "ToolCommandLine.h"
#include "InputFile.h"
#include "StreamPrinter.h"

#include "binfmt/DlgInit.h"
#include "gaugectl/format/GaugeStream.h"

#if GAUGE_STREAM_HAS_RENDER
#include "JsonCommands.h"
#include "Render.h"
#endif

#include <iostream>
#include <vector>

namespace {

using namespace gaugectl::tool;

// check returns this for content it refuses, dump for a stream that does not read, and the JSON
// commands for an Invalid outcome. Failures that go through fail() give 2 instead.
constexpr int kExitInvalid = 1;
constexpr int kExitError = 2;

// Returns the exit code so that a caller can report and leave in one statement.
int fail(const std::string& message)
{
    std::cerr << "gauge-stream: " << message << '\n';
    return kExitError;
}

void printRecords(const binfmt::DlgInitParse& parsed)
{
    // The printed index is the number --record takes, because selectStream indexes the records in
    // the same parsed order.
    for (size_t i = 0; i < parsed.records.size(); ++i) {
        const binfmt::DlgInitRecord& record = parsed.records[i];
        std::cout << "record " << i << " at offset " << record.offset << ": control id " << record.controlId
                  << ", message " << record.message << ", " << record.data.size() << " data bytes\n";
    }
}

// A resource without --record is only listed. Any other input goes through selectStream, which
// also turns down --record on a bare stream.
int runDump(const CommandLine& line, std::span<const uint8_t> file)
{
    if (classifyInput(file) == InputKind::Resource && !line.record) {
        const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(file);
        std::cout << "control-initialisation resource, " << file.size() << " bytes, " << parsed.records.size()
                  << " records\n";
        // The records are listed before the parse is tested, so whatever a failed parse still
        // holds is shown ahead of its error.
        printRecords(parsed);
        if (!parsed.ok())
            return fail(parsed.error->message);
        std::cout << "(dump a record's stream with --record N)\n";
        return 0;
    }
    SelectedStream stream;
    std::string error;
    if (!selectStream(file, line.record, stream, error))
        return fail(error);
    std::cout << stream.description << ", " << stream.bytes.size() << " bytes at file offset " << stream.offsetInFile
              << "; offsets below count from the stream's first byte\n";
    // The printer is handed to the reader itself, so the dump comes from the same pass that
    // validates the stream and cannot disagree with the verdict printed below.
    StreamPrinter printer(std::cout);
    const auto state = gaugectl::format::readGaugeState(stream.bytes, &printer);
    if (!state) {
        // Standard output is buffered and standard error is not. Without the flush the error could
        // appear above the dump it ends when both go to one terminal.
        std::cout.flush();
        std::cerr << "gauge-stream: " << stream.description << ": " << state.error().message << '\n';
        return kExitInvalid;
    }
    std::cout << "valid, " << state.value().elements.size() << " elements\n";
    return 0;
}

// A fault in the resource's own structure ends the check at once. A refused stream is reported and
// counted and the loop goes on, so one run names every bad record.
int checkResource(std::span<const uint8_t> file)
{
    const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(file);
    if (!parsed.ok()) {
        std::cerr << "gauge-stream: invalid: " << parsed.error->message << '\n';
        return kExitInvalid;
    }
    size_t streams = 0, refused = 0;
    for (size_t i = 0; i < parsed.records.size(); ++i) {
        const binfmt::DlgInitRecord& record = parsed.records[i];
        // Records of other messages belong to other controls; the gauge streams are those of 886.
        if (record.message != binfmt::kDlgInitOleControl)
            continue;
        // Counted before the stream is read, so the total includes refused ones; it is printed
        // only when none was refused.
        ++streams;
        // Fresh for each record, and empty means accepted: a refusal counts only through the
        // message it leaves here.
        std::string error;
        const auto stream = binfmt::oleControlStream(record.data);
        if (!stream)
            error = stream.error().message;
        else if (const auto state = gaugectl::format::readGaugeState(stream.value()); !state)
            error = state.error().message;
        if (!error.empty()) {
            ++refused;
            std::cerr << "gauge-stream: invalid: record " << i << " (control " << record.controlId << "): " << error
                      << '\n';
        }
    }
    // A resource without gauge streams passes: three records of other messages print as 3 records,
    // 0 gauge state streams, with exit code 0.
    if (refused)
        return kExitInvalid;
    std::cout << "valid control-initialisation resource: " << parsed.records.size() << " records, " << streams
              << " gauge state streams\n";
    return 0;
}

// Takes no record number: a resource is checked whole.
int runCheck(std::span<const uint8_t> file)
{
    if (classifyInput(file) == InputKind::Resource)
        return checkResource(file);
    const auto state = gaugectl::format::readGaugeState(file);
    if (!state) {
        std::cerr << "gauge-stream: invalid: " << state.error().message << '\n';
        return kExitInvalid;
    }
    std::cout << "valid gauge state stream: " << file.size() << " bytes, " << state.value().elements.size()
              << " elements\n";
    return 0;
}

// The parameters are marked because the build without a renderer uses neither of them.
int runRender([[maybe_unused]] const CommandLine& line, [[maybe_unused]] std::span<const uint8_t> file)
{
#if GAUGE_STREAM_HAS_RENDER
    SelectedStream stream;
    std::string error;
    // A look as JSON draws as the stream it stands for, with what it says beyond the stream.
    std::vector<uint8_t> fromJson;
    gaugectl::LookExtras extras;
    if (!streamOfJsonInput(file, fromJson, extras, error))
        return fail(line.path + ": " + error);
    // An empty fromJson means the input was not JSON and is used as it came. Otherwise the view
    // moves to the converted bytes, which is why fromJson is declared at function level: file, and
    // then stream.bytes, look into it until the drawing is done.
    if (!fromJson.empty())
        file = fromJson;
    if (!selectStream(file, line.record, stream, error))
        return fail(error);
    const auto state = gaugectl::format::readGaugeState(stream.bytes);
    // A stream that does not read ends with 2 here, where dump and check return 1.
    if (!state)
        return fail(stream.description + ": " + state.error().message);
    if (!renderGauge(state.value(), extras, { line.value, line.scale, line.dark, line.out }, error))
        return fail(error);
    return 0;
#else
    return fail("this build has no renderer; render is not available");
#endif
}

int runJson([[maybe_unused]] const CommandLine& line, [[maybe_unused]] std::span<const uint8_t> file)
{
#if GAUGE_STREAM_HAS_RENDER
    std::string error;
    JsonOutcome outcome = JsonOutcome::Done;
    if (line.command == Command::FromJson) {
        std::vector<std::string> dropped;
        outcome = jsonToStreamFile(file, line.out, line.dropExtensions, dropped, error);
        // The dropped members are named before the outcome is tested, so they appear even when the
        // conversion then fails.
        for (const std::string& member : dropped)
            std::cerr << "gauge-stream: " << line.path << ": dropped " << member << '\n';
    } else {
        SelectedStream stream;
        if (!selectStream(file, line.record, stream, error))
            return fail(error);
        outcome = streamToJsonFile(stream.bytes, line.out, error);
        // Only a refusal of the stream gets the record's description; with the path added below it
        // reads like "file: record 3 (control 1003): reason". Other failures keep their own
        // message.
        if (outcome == JsonOutcome::Invalid)
            error = stream.description + ": " + error;
    }
    if (outcome == JsonOutcome::Invalid) {
        std::cerr << "gauge-stream: " << line.path << ": " << error << '\n';
        return kExitInvalid;
    }
    // An outcome that is neither Done nor Invalid ends with 2.
    return outcome == JsonOutcome::Done ? 0 : fail(error);
#else
    return fail("this build has no gauge core; to-json and from-json are not available");
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // With argc at 0 there is no program name to skip, and starting at argv + 1 would put the
    // start of the range past its end.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.ok())
        return fail(parsed.error);
    const CommandLine& line = parsed.line;

    // Help is answered before the file is read, since it needs no input.
    switch (line.command) {
    case Command::Help:
        std::cout << usageText();
        return 0;
    default:
        break;
    }

    std::vector<uint8_t> file;
    std::string error;
    if (!readInputFile(line.path, file, error))
        return fail(error);
    // The commands get views into file, which stays alive here until they return. Drawing is the
    // default branch, so a new command needs its own case or it will be run as a render.
    switch (line.command) {
    case Command::Dump:
        return runDump(line, file);
    case Command::Check:
        return runCheck(file);
    case Command::ToJson:
    case Command::FromJson:
        return runJson(line, file);
    default:
        return runRender(line, file);
    }
}
