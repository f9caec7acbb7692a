// Writes the fuzzer's seed corpus into a directory: the library's twenty-four test looks as
// streams and as one control-initialisation resource.

#include "TestLooks.h"
#include "gaugectl/format/GaugeStream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = !ec;
    for (int i = 0; ok && i < gaugetest::kLookCount; ++i)
        ok = write(dir / ("stream-" + std::to_string(1000 + i) + ".bin"), gaugectl::format::writeGaugeState(gaugetest::testLook(i)));
    ok = ok && write(dir / "looks-dlginit.bin", gaugetest::testLooksResource());
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the seeds into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
