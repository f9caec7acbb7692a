// Start-up to the first painted window: the gauge panel against a minimal Qt dialog, each started as
// a process on Qt's offscreen platform, in the same run. Also the peak resident memory of each.
// Usage: startup_bench PROGRAM MINIMAL_DIALOG [benchmark flags]

#include "ProbedProcess.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>


namespace {

std::string g_program;
std::string g_minimal;

struct Run {
    double seconds = 0;     // start to the first paint reported
    long maxRssKb = 0;
};

// Starts `path` with the first-paint probe set to quit, and times it to the "first-paint" line.
Run startOnce(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const ProbedProcess child = startProbed(path, "quit", false);
    if (child.pid < 0)
        throw std::runtime_error("cannot start " + path);
    const bool painted = waitForFirstPaint(child);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(child.out);
    int status = 0;
    rusage usage {};
    wait4(child.pid, &status, 0, &usage);
    run.maxRssKb = usage.ru_maxrss;
    if (!painted)
        throw std::runtime_error(path + " never reported its first paint");
    return run;
}

void startBenchmark(benchmark::State& state, const std::string* path)
{
    long rss = 0;
    for (auto _ : state) {
        const Run run = startOnce(*path);
        state.SetIterationTime(run.seconds);
        rss = std::max(rss, run.maxRssKb);
    }
    state.counters["peak_rss_kib"] = static_cast<double>(rss);
}

// Keeps each benchmark's mean time and counters to print the ratios at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
                continue;
            const std::string name = run.benchmark_name();
            const std::string key = name.substr(0, name.find('/'));
            seconds[key] = run.GetAdjustedRealTime();
            if (auto it = run.counters.find("peak_rss_kib"); it != run.counters.end())
                rss[key] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> rss;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        (void)std::fprintf(stderr, "usage: %s PROGRAM MINIMAL_DIALOG [benchmark flags]\n", argv[0]);
        return 2;
    }
    g_program = argv[1];
    g_minimal = argv[2];
    std::vector<char*> args { argv[0] };
    for (int i = 3; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());

    benchmark::RegisterBenchmark("start_minimal_dialog", startBenchmark, &g_minimal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
    benchmark::RegisterBenchmark("start_gauge_panel", startBenchmark, &g_program)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double panel = reporter.seconds["start_gauge_panel"];
    const double minimal = reporter.seconds["start_minimal_dialog"];
    if (panel > 0 && minimal > 0) {
        std::printf("\nstart-up to first paint: panel %.1f ms, minimal dialog %.1f ms, ratio %.2f\n", panel, minimal,
                    panel / minimal);
        std::printf("peak resident memory: panel %.0f KiB, minimal dialog %.0f KiB, ratio %.2f\n",
                    reporter.rss["start_gauge_panel"], reporter.rss["start_minimal_dialog"],
                    reporter.rss["start_gauge_panel"] / reporter.rss["start_minimal_dialog"]);
    }
    benchmark::Shutdown();
    return 0;
}
