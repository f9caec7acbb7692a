// The gauge-stream tool, run as a program, and its command-line parsing.

#include "ToolCommandLine.h"
#include "binfmt/Writer.h"
#include "TestLooks.h"
#include "gaugectl/format/GaugeStream.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Runs the gauge-stream program in a shell and checks its exit code, its two output streams and
// the files it writes; one test instead calls the command-line parser directly. The fixture gives
// each test its own directory, writes a stream or panel resource into it, and reads back what a
// run left there. Most expectations are built in-process from testLook or testLooksResource and
// compared with the tool's output. Across the tests exit code 1 goes with input whose content
// breaks a rule, and 2 with usage errors, unusable paths and a look that draws nothing. Tests that
// need JSON or rendering skip themselves when the tool was built without them.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the file byte for byte. A file that cannot be opened gives an empty string, the same as an
// empty file, so a test that cares about the difference has to check existence separately.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Opening for output truncates, so a second call with the same path replaces the content. The
// stream is closed on return, which puts the bytes in place before a tool run started afterwards
// reads them.
void spill(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Wraps an argument in single quotes for the shell. A quote inside closes the string, adds an
// escaped quote and opens the string again: it's becomes 'it'\''s'. An empty argument becomes ''
// and so still reaches the tool as an argument.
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
        // The process id and the test name together keep tests apart when several test processes
        // run at once.
        m_dir = fs::temp_directory_path()
            / ("gauge-stream-test-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    // GoogleTest calls this after a failed ASSERT or a skip as well, so the directory does not
    // outlive the test.
    void TearDown() override { fs::remove_all(m_dir); }

    // An empty name gives the directory itself with a trailing separator, which the directory
    // listing and the input-kind test below rely on.
    fs::path file(const std::string& name) const { return m_dir / name; }

    // Runs the tool to its end and returns copies of what it printed. The arguments reach the tool
    // exactly as given, because each one is quoted.
    ToolRun run(const std::vector<std::string>& args) const
    {
        // A tool that blocks (on a FIFO, say) fails the test instead of stalling the suite.
        std::string command = "timeout 60 " + quote(GAUGE_STREAM_TOOL);
        for (const auto& a : args)
            command += " " + quote(a);
        // Both captures have fixed names in the test directory, so each run overwrites the last
        // one's and a listing of the directory shows them.
        command += " >" + quote(file("stdout").string()) + " 2>" + quote(file("stderr").string());
        // The command is made of the test's own paths, each quoted; the shell only redirects.
        const int status = std::system(command.c_str()); // NOLINT(cert-env33-c)
        ToolRun r;
        // A shell that did not exit normally gives -1, which no test expects. GNU timeout reports
        // 124 when its 60 seconds run out, so a hang shows up as a wrong exit code.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(file("stdout"));
        r.err = slurp(file("stderr"));
        return r;
    }

    // Returns the path so that the call can stand inside an argument list: the file is written
    // before the tool starts.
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

// The same command takes a whole panel resource and a single bare stream, and its verdict says
// which of the two it found.
TEST_F(GaugeStreamTool, CheckAcceptsGoodFiles)
{
    const auto resource = writeStream("panel.bin", gaugetest::testLooksResource());
    ToolRun r = run({ "check", resource.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "valid control-initialisation resource: 24 records, 24 gauge state streams")) << r.out;

    const auto stream = writeStream("gauge.bin", gaugectl::format::writeGaugeState(gaugetest::testLook(20)));
    r = run({ "check", stream.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "valid gauge state stream: 1496 bytes, 10 elements")) << r.out;
}

// Three kinds of damage: in the trailer, in one field of one record, and at the very end of the
// resource. Each must give exit code 1 and its own reason.
TEST_F(GaugeStreamTool, CheckRefusesCorruptFilesWithTheReason)
{
    auto stream = gaugectl::format::writeGaugeState(gaugetest::testLook(0));
    // The trailer starts at 1480 and the stream is 1496 bytes long, so byte 1490 lies inside it.
    // The exclusive or changes the byte whatever its value was.
    stream[1490] ^= 0xFF;
    ToolRun r = run({ "check", writeStream("gauge.bin", stream).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "trailer does not match the control layer at offset 1480")) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;

    // The needle of record 5 claims the layer's category.
    auto resource = gaugetest::testLooksResource();
    // Records are 1508 bytes apart and each stream starts 12 bytes into its record, so this
    // reaches byte 225 of the stream in record 5, at file offset 7777.
    binfmt::Writer(resource).patchU32(1508 * 5 + 12 + 225, 2001);
    r = run({ "check", writeStream("panel.bin", resource).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "record 5 (control 1005): gauge state: category 2001 does not fit kind 1515")) << r.err;

    resource = gaugetest::testLooksResource();
    // Dropping the last byte takes away the zero that ends the resource while the 24 records
    // before it stay whole.
    resource.pop_back();
    r = run({ "check", writeStream("cut.bin", resource).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "no terminating zero")) << r.err;
}

// The expected lines are matched with their column spacing, so a change to the dump's layout fails
// here too.
TEST_F(GaugeStreamTool, DumpPrintsFieldsWithOffsetsNamesAndValues)
{
    const auto resource = writeStream("panel.bin", gaugetest::testLooksResource());
    ToolRun r = run({ "dump", resource.string(), "--record", "16" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The first column is the offset in the stream, the second the offset from the start of the
    // enclosing part: instanceName is at 146, which is 120 + 26. The record's file offset is 16 *
    // 1508 + 12 = 24140. lengthAfter counts the bytes behind itself: 24 + 4 + 1468 = 1496.
    for (const char* line : {
             "record 16 (control 1016), 1496 bytes at file offset 24140",
             "    24 +24   u32    lengthAfter               1468\n",
             "   120 element 1: control layer\n",
             "   146 +26   text   instanceName              \"控制层1\"\n",
             "   157 +0    float  dial.left                 -28\n",
             "   173 +16   double startAngle                180\n",
             "   272 +28   float  outline.width             0.1\n",
             "   276 +32   argb   outline.color             40000000\n",
             "   745 payload\n",
             "   769 +24   text   text.font                 \"Tahoma\"\n",
             "   780 +35   double text.size                 5\n",
             "  1476 +0    u32    end marker                1999\n",
             "valid, 10 elements\n",
         })
        EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;

    // Without --record the dump reaches the last record too. Record 23 starts at 23 * 1508 =
    // 34684, and its 1500 data bytes are the 1496 of the stream and 4 more.
    r = run({ "dump", resource.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "record 23 at offset 34684: control id 1023, message 886, 1500 data bytes")) << r.out;
}

// The fields read before the fault are still printed, which shows how far the reader got. The
// reason goes to standard error, apart from the dump.
TEST_F(GaugeStreamTool, DumpOfADamagedStreamStopsAtTheReason)
{
    auto stream = gaugectl::format::writeGaugeState(gaugetest::testLook(0));
    // Element 3 starts at 372 and repeats its kind 4 bytes later. Overwriting only the repetition
    // makes the two disagree, so the error must point at offset 376.
    binfmt::Writer(stream).patchU32(372 + 4, 1508);
    const ToolRun r = run({ "dump", writeStream("gauge.bin", stream).string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.out, "   372 element 3: cap\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "element 4")) << r.out;
    EXPECT_TRUE(contains(r.err, "stream: gauge state: repeated kind 1508 is not kind 1507 at offset 376")) << r.err;
}

// Each case must exit with 2, not the 1 used for bad content, and must leave standard output empty
// so that a pipe never receives an error text.
TEST_F(GaugeStreamTool, UsageErrorsGoToStandardError)
{
    // A bare stream, not a resource: it holds no numbered records, which is why dump refuses
    // --record for it.
    const auto stream = writeStream("gauge.bin", gaugectl::format::writeGaugeState(gaugetest::testLook(0)));
    // The render case stops at the missing --value, so the relative x.png is never written to the
    // working directory.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        { {}, "no command given" },
        { { "frobnicate" }, "unknown command \"frobnicate\"" },
        { { "check", file("missing.bin").string() }, "missing.bin: No such file or directory" },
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

// Help that was asked for is a success and goes to standard output, unlike the usage errors above.
TEST_F(GaugeStreamTool, HelpDescribesEveryCommand)
{
    const ToolRun r = run({ "--help" });
    EXPECT_EQ(r.exitCode, 0);
    for (const char* part : { "dump FILE [--record N]", "check FILE", "render FILE [--record N] --value V",
                              "--scale S", "--palette light|dark", "--out OUT.png|OUT.svg",
                              "to-json FILE [--record N] [-o OUT.json]",
                              "from-json JSON OUT [--drop-extensions]" })
        EXPECT_TRUE(contains(r.out, part)) << part;
}

// Reads the picture's size straight from the PNG header, without an image library, and expects it
// to grow with --scale: 132 by 127 at 1 becomes 264 by 254 at 2.
TEST_F(GaugeStreamTool, RenderDrawsAPngAtTheScaledRootSize)
{
    if (!GAUGE_STREAM_HAS_RENDER)
        GTEST_SKIP() << "gauge-stream was built without the renderer";
    const auto resource = writeStream("panel.bin", gaugetest::testLooksResource());
    for (const auto& [scale, width, height] : { std::tuple { "1", 132u, 127u }, std::tuple { "2", 264u, 254u } }) {
        const auto png = file(std::string("gauge@") + scale + ".png");
        const ToolRun r = run({ "render", resource.string(), "--record", "3", "--value", "42.5", "--scale", scale,
                            "--out", png.string() });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string bytes = slurp(png);
        // The checks below read up to byte 23, so a shorter file has to end the test here.
        ASSERT_GT(bytes.size(), 24u);
        // A PNG opens with this 8-byte signature. The first chunk follows with a 4-byte length,
        // its type at 12, the width at 16 and the height at 20.
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // PNG stores numbers with the high byte first. The inner cast to uint8_t matters where
        // char is signed: the width 132 is byte 0x84, which would otherwise widen to a negative
        // number and set all the upper bits.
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

    // The same command writes SVG when the output name ends in .svg. It also runs without --scale
    // here.
    const auto svg = file("gauge.svg");
    const ToolRun r = run({ "render", resource.string(), "--record", "0", "--value", "10", "--out", svg.string() });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(slurp(svg), "<svg")) << "not an SVG";
}

// The parser alone: what each argument list becomes, or why it is refused.
TEST(GaugeStreamCommandLine, ParsesOptionsAndRefusesNonsense)
{
    using gaugectl::tool::Command;
    // The views point at string literals, which last for the whole program, so they stay valid
    // after the argument vector is gone.
    const auto parse = [](std::vector<std::string_view> args) { return gaugectl::tool::parseCommandLine(args); };

    auto p = parse({ "render", "in.bin", "--value", "37.5", "--scale", "2", "--record", "4", "--out", "g.svg" });
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.line.command, Command::Render);
    EXPECT_EQ(p.line.path, "in.bin");
    EXPECT_EQ(p.line.value, 37.5);
    EXPECT_EQ(p.line.scale, 2.0);
    EXPECT_EQ(p.line.record, 4u);
    EXPECT_EQ(p.line.out, "g.svg");
    EXPECT_FALSE(p.line.dark);
    p = parse({ "render", "in.bin", "--value", "1", "--palette", "dark", "--out", "g.png" });
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.line.dark);

    p = parse({ "dump", "in.bin" });
    ASSERT_TRUE(p.ok());
    // A record that was not given stays distinct from record 0, which is a valid choice.
    EXPECT_FALSE(p.line.record.has_value());

    p = parse({ "to-json", "in.bin", "--record", "2", "-o", "look.json" });
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.line.command, Command::ToJson);
    EXPECT_EQ(p.line.record, 2u);
    EXPECT_EQ(p.line.out, "look.json");

    // from-json takes its output as a second plain argument, where to-json and render name theirs
    // with an option.
    p = parse({ "from-json", "look.json", "out.bin" });
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.line.command, Command::FromJson);
    EXPECT_EQ(p.line.path, "look.json");
    EXPECT_EQ(p.line.out, "out.bin");
    EXPECT_FALSE(p.line.dropExtensions);
    // The flag may come before the plain arguments; it must not be taken for the input path.
    p = parse({ "from-json", "--drop-extensions", "look.json", "out.bin" });
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.line.dropExtensions);
    EXPECT_EQ(p.line.out, "out.bin");

    // Numbers must be finite and used up to the last character, so nan, 1e999 (too large for a
    // double) and 5x fail. An option given twice is refused even if the values differ, as is one
    // that belongs to another command, lacks its value, or is out of range such as a scale of 0 or
    // 17. Too few or too many plain arguments fail as well.
    const std::vector<std::string_view> refused[] = {
        { "render", "in.bin", "--value", "nan", "--out", "g.png" },
        { "render", "in.bin", "--value", "1e999", "--out", "g.png" },
        { "render", "in.bin", "--value", "5x", "--out", "g.png" },
        { "render", "in.bin", "--value", "5", "--value", "6", "--out", "g.png" },
        { "render", "in.bin", "--value", "5", "--scale", "0", "--out", "g.png" },
        { "render", "in.bin", "--value", "5", "--scale", "17", "--out", "g.png" },
        { "render", "in.bin", "--value", "5" },
        { "render", "in.bin", "--value", "5", "--palette", "dim", "--out", "g.png" },
        { "render", "in.bin", "--value", "5", "--palette", "dark", "--palette", "light", "--out", "g.png" },
        { "to-json", "in.bin", "--palette", "dark" },
        { "dump", "in.bin", "--record", "-1" },
        { "dump", "in.bin", "--record" },
        { "dump", "a.bin", "b.bin" },
        { "dump" },
        { "check", "in.bin", "--scale", "2" },
        { "--help", "extra" },
        { "to-json", "in.bin", "--value", "2" },
        { "to-json", "in.bin", "-o" },
        { "to-json", "a.bin", "b.json" },
        { "from-json", "look.json" },
        { "from-json", "look.json", "a.bin", "b.bin" },
        { "from-json", "look.json", "" },
        { "from-json", "look.json", "out.bin", "--record", "1" },
        { "to-json", "in.bin", "--drop-extensions" },
        { "dump", "in.bin", "-o", "x" },
    };
    // The failure text reads args[0], so a list added to the table must not be empty.
    for (const auto& args : refused)
        EXPECT_FALSE(gaugectl::tool::parseCommandLine(args).ok()) << args.size() << " args, first " << args[0];
}

// ---- to-json and from-json ----------------------------------------------------------------------

namespace {

// The JSON commands depend on the same build setting as the renderer, so one flag decides for
// both.
bool hasJson()
{
    return GAUGE_STREAM_HAS_RENDER;
}

// Swaps the single occurrence of from. A text that is missing or appears twice fails the test, so
// an edit cannot silently miss its target or hit the wrong field. The expectations do not stop the
// test: when nothing is found the text comes back unchanged, and the second search starts again at
// 0 because npos + 1 wraps around.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is not unique";
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

// Converts each record to JSON and back and compares the result with the stream written
// in-process. Equality is by byte, so a value that loses precision in its JSON text would fail.
TEST_F(GaugeStreamTool, JsonRoundTripGivesBackEveryPanelStream)
{
    if (!hasJson())
        GTEST_SKIP() << "gauge-stream was built without the gauge core";
    const auto resource = writeStream("panel.bin", gaugetest::testLooksResource());
    for (int i = 0; i < gaugetest::kLookCount; ++i) {
        const std::string record = std::to_string(i);
        const auto json = file("look" + record + ".json"), back = file("back" + record + ".bin");
        ToolRun r = run({ "to-json", resource.string(), "--record", record, "-o", json.string() });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // With -o the JSON goes to the file alone.
        EXPECT_TRUE(r.out.empty());
        r = run({ "from-json", json.string(), back.string() });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<uint8_t> expected = gaugectl::format::writeGaugeState(gaugetest::testLook(i));
        EXPECT_EQ(slurp(back), std::string(expected.begin(), expected.end())) << "record " << i;
    }
    // Without -o the JSON goes to standard output.
    const ToolRun r = run({ "to-json", resource.string(), "--record", "5" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // look5.json was written by the loop above, so this has to come after it.
    EXPECT_EQ(r.out, slurp(file("look5.json")));
}

// Each refusal names the path of the value and the rule, exits with 1 and leaves the output as it was.
TEST_F(GaugeStreamTool, JsonErrorsNameThePathAndTheRuleAndLeaveNoFile)
{
    if (!hasJson())
        GTEST_SKIP() << "gauge-stream was built without the gauge core";
    const auto resource = writeStream("panel.bin", gaugetest::testLooksResource());
    ASSERT_EQ(run({ "to-json", resource.string(), "--record", "1", "-o", file("good.json").string() }).exitCode, 0);
    const std::string good = slurp(file("good.json"));
    // Each case makes one edit to the same good document, so only one rule is broken at a time.
    // Removing tipLength also removes the comma before it; otherwise the text would be malformed
    // and the missing field would never be reported. The value -11 fails because the field is an
    // unsigned 32-bit count.
    const std::pair<std::string, std::string> cases[] = {
        { replaced(good, "\"length\": 54.1", "\"length\": \"long\""),
          "elements[2].needle.length: wrong type: expected a number, found a string" },
        { replaced(good, "\"majorMarks\": 11", "\"majorMarks\": -11"),
          "elements[1].layer.majorMarks: value out of range: -11 is not within 0 to 4294967295" },
        { replaced(good, "\"tipLength\": 39.3\n", "\"tipLength\": 39.3, \"tipWidth\": 1\n"),
          "elements[2].needle.tipWidth: unknown field: no such field here" },
        { replaced(good, ",\n        \"tipLength\": 39.3", ""),
          "elements[2].needle.tipLength: missing field: the field is required" },
        { good.substr(0, good.size() / 2), "malformed JSON: unterminated object at line" },
        { good + "]", "malformed JSON: garbage at the end of the document at line" },
        { replaced(good, "\"word12\": 0,", "\"word12\": 0, \"name\": \"mine\","),
          "name: unknown field: no such field here" },
        { replaced(good, "\"color\": \"#40000000\"", "\"color\": \"black\""),
          "elements[2].needle.outline.color: invalid value: \"black\" is not a colour" },
    };
    const auto out = file("out.bin");
    for (const auto& [json, message] : cases) {
        spill(file("bad.json"), std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
        // The previous case left its three bytes in out.bin. They must go first, or the check that
        // no file was created would fail.
        fs::remove(out);
        ToolRun r = run({ "from-json", file("bad.json").string(), out.string() });
        EXPECT_EQ(r.exitCode, 1) << message;
        EXPECT_TRUE(contains(r.err, "gauge-stream: " + file("bad.json").string() + ": " + message)) << r.err;
        EXPECT_FALSE(fs::exists(out)) << message;
        // An output that was there is left as it was.
        spill(out, std::vector<uint8_t> { 1, 2, 3 });
        r = run({ "from-json", file("bad.json").string(), out.string() });
        EXPECT_EQ(r.exitCode, 1) << message;
        EXPECT_EQ(slurp(out), "\x01\x02\x03") << message;
    }
    // A leftover temporary file would show up as an extra name. stdout and stderr are the captures
    // of run(), and out.bin holds the bytes placed by the last case. The names are sorted because
    // directory_iterator gives no fixed order.
    EXPECT_EQ(std::vector<std::string>({ "bad.json", "good.json", "out.bin", "panel.bin", "stderr", "stdout" }),
              [&] {
                  std::vector<std::string> names;
                  for (const auto& entry : fs::directory_iterator(file("")))
                      names.push_back(entry.path().filename().string());
                  std::sort(names.begin(), names.end());
                  return names;
              }())
        << "no temporary file is left behind";
}

TEST_F(GaugeStreamTool, ToJsonRefusesADamagedStreamWithTheReadersReason)
{
    if (!hasJson())
        GTEST_SKIP() << "gauge-stream was built without the gauge core";
    std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(gaugetest::testLook(0));
    // The last byte belongs to the trailer, so flipping one bit of it leaves the elements readable
    // and breaks only the match with the control layer.
    stream[stream.size() - 1] ^= 1;
    const auto damaged = writeStream("damaged.bin", stream);
    const ToolRun r = run({ "to-json", damaged.string(), "-o", file("out.json").string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "stream: invalid stream: gauge state: trailer does not match the control layer at offset"))
        << r.err;
    EXPECT_FALSE(fs::exists(file("out.json")));
}

// A look written by hand from a panel gauge's JSON: the needle's and the face's colours and the
// sweep changed. Drawn at device pixel ratio 2 with the needle at the scale's end, the red needle
// stands at 30 + 180 degrees where the blue one stood at 30 + 300, and the face is green.
// Members no stream holds: from-json names each and writes nothing, unless told to drop them; then
// it writes the stream of the rest and names each one dropped. render draws them.
TEST_F(GaugeStreamTool, FromJsonRefusesMembersBeyondTheStreamUnlessToldToDropThem)
{
    if (!hasJson())
        GTEST_SKIP() << "gauge-stream was built without the gauge core";
    const auto resource = writeStream("panel.bin", gaugetest::testLooksResource());
    ASSERT_EQ(run({ "to-json", resource.string(), "--record", "0", "-o", file("look.json").string() }).exitCode, 0);
    // Three edits add what a stream cannot hold: a scale mapping, a suffix and a colour named by
    // palette role. The change to five major marks is an ordinary stream field and must survive
    // the dropping.
    std::string json = replaced(slurp(file("look.json")), "\"majorMarks\": 11",
                                "\"majorMarks\": 5, \"scale\": { \"mapping\": \"squareRoot\" }");
    json = replaced(json, "\"decimals\": 0", "\"decimals\": 0, \"suffix\": \"%\"");
    json = replaced(json, "\"#FF193A68\"", "\"palette:windowText\"");
    spill(file("extended.json"), std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    // Both runs are checked against these paths, first as the reasons for refusing and then as the
    // list of what was dropped.
    const char* members[] = { "elements[1].layer.scale", "elements[5].labels.text.color", "elements[5].labels.suffix" };

    const auto out = file("out.bin");
    ToolRun r = run({ "from-json", file("extended.json").string(), out.string() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "--drop-extensions")) << r.err;
    for (const char* member : members)
        EXPECT_TRUE(contains(r.err, member)) << r.err;
    EXPECT_FALSE(fs::exists(out));

    r = run({ "from-json", file("extended.json").string(), out.string(), "--drop-extensions" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* member : members)
        EXPECT_TRUE(contains(r.err, std::string("dropped ") + member)) << r.err;
    // What is left is the look's own stream: the test look with its five majors.
    gaugectl::format::GaugeState expected = gaugetest::testLook(0);
    // The element positions are fixed by the test look: 1 is the layer and 5 the labels. std::get
    // throws if another payload sits there.
    std::get<gaugectl::format::LayerPayload>(expected.elements[1].payload).majorCount = 5;
    // A colour that follows the palette keeps its colour on a light desktop.
    std::get<gaugectl::format::LabelsPayload>(expected.elements[5].payload).textColor = 0xFF000000;
    // Sealing comes after the edits, because the trailer has to match the control layer and the
    // first edit changed that layer.
    gaugectl::format::sealGaugeState(expected);
    const std::vector<uint8_t> bytes = gaugectl::format::writeGaugeState(expected);
    EXPECT_EQ(slurp(out), std::string(bytes.begin(), bytes.end()));

    // Drawn, the members show: the square-root scale and the suffix change the picture.
    ASSERT_EQ(run({ "render", file("extended.json").string(), "--value", "25", "--out", file("a.png").string() })
                  .exitCode, 0);
    ASSERT_EQ(run({ "render", out.string(), "--value", "25", "--out", file("b.png").string() }).exitCode, 0);
    // The first picture comes from the extended JSON and the second from the stream without the
    // members, both at value 25, so a difference can only come from what was dropped.
    EXPECT_NE(QImage(QString::fromStdString(file("a.png").string())),
              QImage(QString::fromStdString(file("b.png").string())));
    // And the palette colour follows the palette asked for.
    ASSERT_EQ(run({ "render", file("extended.json").string(), "--value", "25", "--palette", "dark", "--out",
                    file("dark.png").string() })
                  .exitCode, 0);
    EXPECT_NE(QImage(QString::fromStdString(file("a.png").string())),
              QImage(QString::fromStdString(file("dark.png").string())));
}

// Edits the sweep and four colours, goes through from-json, and probes single spots of the
// pictures before and after. Most spots are checked in both, so a test colour that was there all
// along cannot pass as the result of an edit.
TEST_F(GaugeStreamTool, AHandEditedLookRendersAsEdited)
{
    if (!hasJson())
        GTEST_SKIP() << "gauge-stream was built without the gauge core";
    const auto resource = writeStream("panel.bin", gaugetest::testLooksResource());
    ASSERT_EQ(run({ "to-json", resource.string(), "--record", "4", "-o", file("look.json").string() }).exitCode, 0);
    std::string json = slurp(file("look.json"));
    // The edits are applied in turn to the growing result, so no new text may contain the old text
    // of a later pair.
    for (const auto& [from, to] : { std::pair { "\"sweep\": 300", "\"sweep\": 180" },
                                    std::pair { "\"#FF619FF3\"", "\"#FFE00000\"" },
                                    std::pair { "\"#FFE7F0FA\"", "\"#FFFF4040\"" },
                                    std::pair { "\"#FFCCDAE2\"", "\"#FF20A040\"" },
                                    std::pair { "\"#FFA9A9A9\"", "\"#FF106020\"" } })
        json = replaced(json, from, to);
    spill(file("edited.json"), std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    ASSERT_EQ(run({ "from-json", file("edited.json").string(), file("edited.bin").string() }).exitCode, 0);

    // The source is either a resource with its record or a single file; the remaining options are
    // the same for both. EXPECT is used because ASSERT cannot return from a function that yields a
    // value. A picture that fails to load comes back null and is caught by the size checks.
    // Converting to one pixel format lets whole images be compared.
    const auto render = [&](const std::vector<std::string>& source, const std::string& png) {
        std::vector<std::string> args = { "render" };
        args.insert(args.end(), source.begin(), source.end());
        args.insert(args.end(), { "--value", "100", "--scale", "2", "--out", file(png).string() });
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return QImage(QString::fromStdString(file(png).string())).convertToFormat(QImage::Format_ARGB32);
    };
    const QImage before = render({ resource.string(), "--record", "4" }, "before.png");
    const QImage after = render({ file("edited.bin").string() }, "after.png");
    ASSERT_EQ(before.size(), QSize(264, 254));
    ASSERT_EQ(after.size(), before.size());

    // The dial of a full panel gauge: centred in the control, 119.4 logical pixels across; U is a
    // hundredth of that. Angles run clockwise from straight down.
    constexpr double kScale = 2, kU = 1.1938 * kScale;
    // Turns an angle and a radius into device pixels around the centre (132, 127). For 210 degrees
    // and radius 25 the distance is 25 * 2.3876 = 59.7, which gives about (161.8, 75.3), up and to
    // the right. The minus before the sine makes angles run clockwise, since y grows downwards.
    const auto at = [&](double degrees, double radiusU) {
        const double a = degrees * std::numbers::pi / 180;
        return QPointF(66 * kScale - std::sin(a) * radiusU * kU, 63.5 * kScale + std::cos(a) * radiusU * kU);
    };
    // Whether any pixel within two device pixels of p passes the test.
    const auto near = [](const QImage& image, QPointF p, auto test) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (test(QColor(image.pixel(int(p.x()) + dx, int(p.y()) + dy))))
                    return true;
        return false;
    };
    // The thresholds are loose enough for blended pixels yet keep the old and new colours apart:
    // the edited needle #E00000 passes red, while the original #619FF3 passes only blue.
    const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    const auto blue = [](const QColor& c) { return c.blue() > 150 && c.blue() > c.red() + 40; };
    const auto green = [](const QColor& c) { return c.green() > c.red() + 50 && c.green() > c.blue() + 30; };
    const auto yellow = [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 120; };

    EXPECT_TRUE(near(after, at(210, 25), red)) << "the needle at the end of a 180 degree sweep";
    EXPECT_FALSE(near(before, at(210, 25), red));
    EXPECT_TRUE(near(before, at(330, 25), blue)) << "the needle at the end of a 300 degree sweep";
    // The old end position must be empty of both needle colours, so the needle has moved and not
    // merely been drawn a second time.
    EXPECT_FALSE(near(after, at(330, 25), red) || near(after, at(330, 25), blue));
    EXPECT_TRUE(near(after, at(120, 20), green)) << "the face";
    EXPECT_FALSE(near(before, at(120, 20), green));
    // The spot at 95 percent of the sweep is at 30 + 171 = 201 degrees after the edit, clear of
    // the needle at 210. In the old picture 201 degrees is only 57 percent along the 300 degree
    // sweep, outside the yellow range, whose own 95 percent spot was at 315.
    EXPECT_TRUE(near(after, at(30 + 180 * 0.95, 30.8), yellow)) << "the range from 80 to 100 follows the sweep";
    EXPECT_FALSE(near(before, at(30 + 180 * 0.95, 30.8), yellow));
    EXPECT_TRUE(near(before, at(30 + 300 * 0.95, 30.8), yellow));

    // The JSON itself draws as the stream written from it; JSON that breaks a rule draws nothing.
    EXPECT_EQ(render({ file("edited.json").string() }, "from-json.png"), after);
    const std::string broken = replaced(json, "\"sweep\": 180", "\"sweep\": \"wide\"");
    spill(file("broken.json"), std::span(reinterpret_cast<const uint8_t*>(broken.data()), broken.size()));
    const ToolRun refused = run({ "render", file("broken.json").string(), "--value", "1", "--out", file("broken.png").string() });
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(contains(refused.err, "elements[1].layer.sweep: wrong type")) << refused.err;
    EXPECT_FALSE(fs::exists(file("broken.png")));
}

namespace {

// The kind of file at path, or "none".
std::string kindAt(const fs::path& path)
{
    // symlink_status looks at the path itself, so a link is not taken for its target. A missing
    // path gives "none" instead of throwing, as do devices and links.
    const fs::file_status status = fs::symlink_status(path);
    return fs::is_fifo(status) ? "FIFO" : fs::is_regular_file(status) ? "file" : fs::is_directory(status) ? "directory" : "none";
}

} // namespace

// A device, a FIFO or a directory is refused as input by every command before it is read: a FIFO
// once blocked the tool for good, and /dev/zero was reported as malformed JSON.
TEST_F(GaugeStreamTool, InputsThatAreNotRegularFilesAreRefusedUnread)
{
    const fs::path fifo = file("look.json");
    // Nobody ever opens this FIFO for writing, so a tool that opened it for a plain blocking read
    // would wait until run() cuts it off.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // parent_path strips the trailing separator from file(""), so the path in the message is the
    // plain directory name.
    const std::pair<std::string, std::string> inputs[] = {
        { fifo.string(), "a FIFO" },
        { "/dev/zero", "a character device" },
        { "/dev/urandom", "a character device" },
        { "/dev/null", "a character device" },
        { file("").parent_path().string(), "a directory" },
    };
    for (const auto& [input, kind] : inputs) {
        std::vector<std::vector<std::string>> commands = { { "check", input }, { "dump", input } };
        if (hasJson()) {
            commands.push_back({ "to-json", input });
            commands.push_back({ "from-json", input, file("out.bin").string() });
            commands.push_back({ "render", input, "--value", "1", "--out", file("out.png").string() });
        }
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + input);
            const auto started = std::chrono::steady_clock::now();
            const ToolRun r = run(args);
            // Ten seconds is well below the 60 of run(), so a command that hangs fails here as
            // well as by its exit code.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
            EXPECT_EQ(r.exitCode, 2);
            // The whole of standard error is compared, so any second message after the refusal
            // fails the test.
            EXPECT_EQ(r.err, std::string("gauge-stream: ").append(input).append(": not a regular file but ").append(kind).append("\n"));
            EXPECT_EQ(kindAt(file("out.bin")), "none");
        }
    }
}

// An output that exists and is not a regular file is refused and left as it is (an atomic save
// would rename a regular file over it: as root, over /dev/null); "-" is standard output.
TEST_F(GaugeStreamTool, OutputsThatAreNotRegularFilesAreNeverReplaced)
{
    if (!hasJson())
        GTEST_SKIP() << "gauge-stream was built without the gauge core";
    const std::vector<uint8_t> bytes = gaugectl::format::writeGaugeState(gaugetest::testLook(0));
    const auto stream = writeStream("gauge.bin", bytes);
    ASSERT_EQ(run({ "to-json", stream.string(), "-o", file("look.json").string() }).exitCode, 0);
    // The names end in .png and .svg so that render gets past its choice of format and fails on
    // the kind of file instead.
    const fs::path fifo = file("out.png"), directory = file("out.svg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(directory);
    for (const auto& [out, kind] : { std::pair { fifo, "FIFO" }, std::pair { directory, "directory" } }) {
        const std::vector<std::string> commands[] = {
            { "to-json", stream.string(), "-o", out.string() },
            { "from-json", file("look.json").string(), out.string() },
            { "render", stream.string(), "--value", "1", "--out", out.string() },
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " to " + out.string());
            const ToolRun r = run(args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(contains(r.err, out.string() + ": not a regular file but a " + kind))
                << r.err;
            // Checked after each command, because a replaced FIFO or directory would make the
            // commands that follow test something else.
            EXPECT_EQ(kindAt(out), kind);
        }
    }
    // The stream is binary, so comparing by byte also shows that nothing else was printed to
    // standard output.
    ToolRun r = run({ "from-json", file("look.json").string(), "-" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string(bytes.begin(), bytes.end()));
    r = run({ "to-json", stream.string(), "-o", "-" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, slurp(file("look.json")));
}

// A look the readers accept may still draw nothing within the control: render says so and fails.
TEST_F(GaugeStreamTool, RenderRefusesALookThatDrawsNothing)
{
    if (!hasJson())
        GTEST_SKIP() << "gauge-stream was built without the gauge core";
    const auto stream = writeStream("gauge.bin", gaugectl::format::writeGaugeState(gaugetest::testLook(0)));
    ASSERT_EQ(run({ "to-json", stream.string(), "-o", file("look.json").string() }).exitCode, 0);
    const std::string good = slurp(file("look.json"));
    // The text includes the line breaks and indentation that to-json writes. If that layout
    // changes, the assertion below ends the test before any edit is tried.
    const std::string dial = "\"dial\": {\n          \"left\": 3,\n          \"top\": 3,\n          \"width\": 94";
    ASSERT_TRUE(contains(good, dial));
    // The first edit gives the dial no width, the second keeps the width and replaces the left
    // edge. Both must get past the JSON reader, since the expected message comes from drawing and
    // not from a field rule.
    for (const char* edited : { "\"dial\": {\n          \"left\": 3,\n          \"top\": 3,\n          \"width\": 0",
                                       "\"dial\": {\n          \"left\": \"0xff800000\",\n          \"top\": 3,\n          \"width\": 94" }) {
        const std::string json = replaced(good, dial, edited);
        spill(file("nothing.json"), std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
        // PNG and SVG must refuse alike, with exit code 2 and no empty picture left behind.
        for (const char* out : { "nothing.png", "nothing.svg" }) {
            const ToolRun r = run({ "render", file("nothing.json").string(), "--value", "50", "--out", file(out).string() });
            EXPECT_EQ(r.exitCode, 2) << edited;
            EXPECT_TRUE(contains(r.err, "the look draws nothing within the control")) << r.err;
            EXPECT_FALSE(fs::exists(file(out)));
        }
    }
}
