#pragma once

// Prints a gauge state stream field by field while the reader reads it.

#include "gaugectl/format/GaugeStream.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace gaugectl::tool {

class StreamPrinter final : public gaugectl::format::FieldTrace {
public:
    explicit StreamPrinter(std::ostream& out) : m_out(out) {}

    void section(size_t offset, std::string_view title) override;
    void field(size_t offset, std::string_view name, const gaugectl::format::FieldValue& value) override;

private:
    std::ostream& m_out;
    size_t m_sectionStart = 0;
};

// A value as the dump shows it: words in decimal, colours as AARRGGBB, floats and doubles in their
// shortest exact decimal form, strings quoted as UTF-8 with control bytes escaped, raw bytes in hex.
std::string formatFieldValue(const gaugectl::format::FieldValue& value);

} // namespace gaugectl::tool
