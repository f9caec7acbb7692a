// libFuzzer target: the gauge state stream reader and the control-data walker on arbitrary bytes.
// Besides not crashing, a stream that is accepted must write back to exactly the bytes it was read
// from, since the writer mirrors the reader.

#include "binfmt/DlgInit.h"
#include "gaugectl/format/GaugeStream.h"

#include <cstdlib>
#include <string>

namespace {

// Touches every value the reader reports, so that the trace path is exercised as the dump uses it.
struct TouchingTrace final : gaugectl::format::FieldTrace {
    size_t sum = 0;
    void section(size_t offset, std::string_view title) override { sum += offset + title.size(); }
    void field(size_t offset, std::string_view name, const gaugectl::format::FieldValue& value) override
    {
        sum += offset + name.size() + value.index();
        if (const auto* text = std::get_if<std::string_view>(&value))
            sum += text->size();
    }
};

void readStream(std::span<const uint8_t> bytes)
{
    TouchingTrace trace;
    const auto state = gaugectl::format::readGaugeState(bytes, &trace);
    if (!state) {
        if (state.error().offset > bytes.size() || state.error().message.rfind("gauge state: ", 0) != 0)
            std::abort();
        return;
    }
    const auto written = gaugectl::format::writeGaugeState(state.value());
    if (written.size() != bytes.size() || !std::equal(written.begin(), written.end(), bytes.begin()))
        std::abort();
    if (gaugectl::format::stateTrailer(state.value()) != state.value().trailer)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    readStream(bytes);

    const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(bytes);
    if (parsed.error && parsed.error->offset > bytes.size())
        std::abort();
    for (const binfmt::DlgInitRecord& record : parsed.records) {
        if (record.message != binfmt::kDlgInitOleControl)
            continue;
        if (const auto stream = binfmt::oleControlStream(record.data))
            readStream(stream.value());
    }
    return 0;
}
