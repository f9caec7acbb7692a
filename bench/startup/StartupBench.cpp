// Start-up to the first painted window: the gauge panel against a minimal Qt dialog, each started as
// a process on Qt's offscreen platform, in the same run. The panel starts warm (its image cache
// holds the images of an earlier start) and cold (an empty cache, emptied before every start), in
// a private cache directory. Also the peak resident memory of each.
// Usage: startup_bench PROGRAM MINIMAL_DIALOG [benchmark flags]

#include "ProbedProcess.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>


namespace {

std::string g_program;
std::string g_minimal;
std::filesystem::path g_cache;   // the panel's cache directory (XDG_CACHE_HOME)

// Empties the panel's cache directory.
void emptyCache()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_cache, ignored);
    std::filesystem::create_directories(g_cache, ignored);
}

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

void startBenchmark(benchmark::State& state, const std::string* path, bool cold)
{
    long rss = 0;
    if (!cold && path == &g_program) {
        emptyCache();
        startOnce(*path);   // keeps the images a warm start reads
    }
    for (auto _ : state) {
        if (cold)
            emptyCache();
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
            seconds[key] = run.GetAdjustedRealTime();   // in milliseconds, the unit the runs are in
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

    char cacheTemplate[] = "/tmp/startup-bench-cache-XXXXXX";
    if (mkdtemp(cacheTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_cache = cacheTemplate;
    setenv("XDG_CACHE_HOME", cacheTemplate, 1);

    benchmark::RegisterBenchmark("start_minimal_dialog", startBenchmark, &g_minimal, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
    benchmark::RegisterBenchmark("start_gauge_panel_warm", startBenchmark, &g_program, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
    benchmark::RegisterBenchmark("start_gauge_panel_cold", startBenchmark, &g_program, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double minimal = reporter.seconds["start_minimal_dialog"];
    const double minimalRss = reporter.rss["start_minimal_dialog"];
    std::printf("\n");
    for (const char* start : {"warm", "cold"}) {
        const std::string key = std::string("start_gauge_panel_") + start;
        const double panel = reporter.seconds[key];
        if (panel > 0 && minimal > 0 && minimalRss > 0) {
            std::printf("start-up to first paint, %s: panel %.1f ms, minimal dialog %.1f ms, ratio %.2f;"
                        " peak resident memory %.0f KiB against %.0f KiB, ratio %.2f\n",
                        start, panel, minimal, panel / minimal, reporter.rss[key], minimalRss,
                        reporter.rss[key] / minimalRss);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(g_cache, ignored);
    benchmark::Shutdown();
    return 0;
}
