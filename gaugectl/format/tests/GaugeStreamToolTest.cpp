// The gauge-stream tool, run as a program, and its command-line parsing.

#include "CommandLine.h"
#include "binfmt/Writer.h"
#include "gaugectl/format/GaugeStream.h"
#include "res/looks/PanelDlgInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void spill(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string quote(const std::string& arg)
{
    std::string q = "'";
    for (const char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class GaugeStreamTool : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("gauge-stream-test-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path file(const std::string& name) const { return m_dir / name; }

    ToolRun run(const std::vector<std::string>& args) const
    {
        std::string command = quote(GAUGE_STREAM_TOOL);
        for (const auto& a : args)
            command += " " + quote(a);
        command += " >" + quote(file("stdout").string()) + " 2>" + quote(file("stderr").string());
        // The command is made of the test's own paths, each quoted; the shell only redirects.
        const int status = std::system(command.c_str()); // NOLINT(cert-env33-c)
        ToolRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(file("stdout"));
        r.err = slurp(file("stderr"));
        return r;
    }

    fs::path writeStream(const std::string& name, std::span<const uint8_t> bytes) const
    {
        spill(file(name), bytes);
        return file(name);
    }

private:
    fs::path m_dir;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(GaugeStreamTool, CheckAcceptsGoodFiles)
{
    const auto resource = writeStream("panel.bin", looks::writePanelDlgInit());
    ToolRun r = run({ "check", resource.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "valid control-initialisation resource: 24 records, 24 gauge state streams")) << r.out;

    const auto stream = writeStream("gauge.bin", gaugefmt::writeGaugeState(looks::panelGaugeState(20)));
    r = run({ "check", stream.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "valid gauge state stream: 1496 bytes, 10 elements")) << r.out;
}

TEST_F(GaugeStreamTool, CheckRefusesCorruptFilesWithTheReason)
{
    auto stream = gaugefmt::writeGaugeState(looks::panelGaugeState(0));
    stream[1490] ^= 0xFF;
    ToolRun r = run({ "check", writeStream("gauge.bin", stream).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "trailer does not match the control layer at offset 1480")) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;

    // The needle of record 5 claims the layer's category.
    auto resource = looks::writePanelDlgInit();
    binfmt::Writer(resource).patchU32(1508 * 5 + 12 + 225, 2001);
    r = run({ "check", writeStream("panel.bin", resource).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "record 5 (control 1005): gauge state: category 2001 does not fit kind 1515")) << r.err;

    resource = looks::writePanelDlgInit();
    resource.pop_back();
    r = run({ "check", writeStream("cut.bin", resource).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "no terminating zero")) << r.err;
}

TEST_F(GaugeStreamTool, DumpPrintsFieldsWithOffsetsNamesAndValues)
{
    const auto resource = writeStream("panel.bin", looks::writePanelDlgInit());
    ToolRun r = run({ "dump", resource.string(), "--record", "16" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {
             "record 16 (control 1016), 1496 bytes at file offset 24140",
             "    24 +24   u32    length after offset 24    1468\n",
             "   120 element 1: control layer\n",
             "   146 +26   text   instance name             \"控制层1\"\n",
             "   157 +0    float  dial left %               -28\n",
             "   173 +16   double start angle               180\n",
             "   272 +28   float  outline: line width       0.1\n",
             "   276 +32   argb   outline: line colour      40000000\n",
             "   745 payload\n",
             "   769 +24   text   font face name            \"Tahoma\"\n",
             "   780 +35   double text size                 5\n",
             "  1476 +0    u32    end marker                1999\n",
             "valid, 10 elements\n",
         })
        EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;

    r = run({ "dump", resource.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "record 23 at offset 34684: control id 1023, message 886, 1500 data bytes")) << r.out;
}

TEST_F(GaugeStreamTool, DumpOfADamagedStreamStopsAtTheReason)
{
    auto stream = gaugefmt::writeGaugeState(looks::panelGaugeState(0));
    binfmt::Writer(stream).patchU32(372 + 4, 1508);
    const ToolRun r = run({ "dump", writeStream("gauge.bin", stream).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.out, "   372 element 3: cap\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "element 4")) << r.out;
    EXPECT_TRUE(contains(r.err, "stream: gauge state: repeated kind 1508 is not kind 1507 at offset 376")) << r.err;
}

TEST_F(GaugeStreamTool, UsageErrorsGoToStandardError)
{
    const auto stream = writeStream("gauge.bin", gaugefmt::writeGaugeState(looks::panelGaugeState(0)));
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        { {}, "no command given" },
        { { "frobnicate" }, "unknown command \"frobnicate\"" },
        { { "check", file("missing.bin").string() }, "cannot open" },
        { { "dump", stream.string(), "--record", "0" }, "drop --record" },
        { { "check", stream.string(), "--record", "0" }, "--record does not apply to check" },
        { { "render", stream.string(), "--out", "x.png" }, "render needs --value" },
    };
    for (const auto& [args, message] : cases) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << message;
        EXPECT_TRUE(contains(r.err, message)) << message << " / " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(GaugeStreamTool, HelpDescribesEveryCommand)
{
    const ToolRun r = run({ "--help" });
    EXPECT_EQ(r.exitCode, 0);
    for (const char* part : { "dump FILE [--record N]", "check FILE", "render FILE [--record N] --value V",
                              "--scale S", "--out OUT.png|OUT.svg" })
        EXPECT_TRUE(contains(r.out, part)) << part;
}

TEST_F(GaugeStreamTool, RenderDrawsAPngAtTheScaledRootSize)
{
    if (!GAUGE_STREAM_HAS_RENDER)
        GTEST_SKIP() << "gauge-stream was built without the renderer";
    const auto resource = writeStream("panel.bin", looks::writePanelDlgInit());
    for (const auto& [scale, width, height] : { std::tuple { "1", 132u, 127u }, std::tuple { "2", 264u, 254u } }) {
        const auto png = file(std::string("gauge@") + scale + ".png");
        const ToolRun r = run({ "render", resource.string(), "--record", "3", "--value", "42.5", "--scale", scale,
                            "--out", png.string() });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string bytes = slurp(png);
        ASSERT_GT(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        const auto be32 = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24
                | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16
                | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8
                | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
        };
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(be32(16), width);
        EXPECT_EQ(be32(20), height);
    }

    const auto svg = file("gauge.svg");
    const ToolRun r = run({ "render", resource.string(), "--record", "0", "--value", "10", "--out", svg.string() });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(slurp(svg), "<svg")) << "not an SVG";
}

// The parser alone: what each argument list becomes, or why it is refused.
TEST(GaugeStreamCommandLine, ParsesOptionsAndRefusesNonsense)
{
    using gaugestream::Command;
    const auto parse = [](std::vector<std::string_view> args) { return gaugestream::parseCommandLine(args); };

    auto p = parse({ "render", "in.bin", "--value", "37.5", "--scale", "2", "--record", "4", "--out", "g.svg" });
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.line.command, Command::Render);
    EXPECT_EQ(p.line.path, "in.bin");
    EXPECT_EQ(p.line.value, 37.5);
    EXPECT_EQ(p.line.scale, 2.0);
    EXPECT_EQ(p.line.record, 4u);
    EXPECT_EQ(p.line.out, "g.svg");

    p = parse({ "dump", "in.bin" });
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(p.line.record.has_value());

    const std::vector<std::string_view> refused[] = {
        { "render", "in.bin", "--value", "nan", "--out", "g.png" },
        { "render", "in.bin", "--value", "1e999", "--out", "g.png" },
        { "render", "in.bin", "--value", "5x", "--out", "g.png" },
        { "render", "in.bin", "--value", "5", "--value", "6", "--out", "g.png" },
        { "render", "in.bin", "--value", "5", "--scale", "0", "--out", "g.png" },
        { "render", "in.bin", "--value", "5", "--scale", "17", "--out", "g.png" },
        { "render", "in.bin", "--value", "5" },
        { "dump", "in.bin", "--record", "-1" },
        { "dump", "in.bin", "--record" },
        { "dump", "a.bin", "b.bin" },
        { "dump" },
        { "check", "in.bin", "--scale", "2" },
        { "--help", "extra" },
    };
    for (const auto& args : refused)
        EXPECT_FALSE(gaugestream::parseCommandLine(args).ok()) << args.size() << " args, first " << args[0];
}
