// Start-up to the first painted window: the gauge panel against a minimal Qt dialog, each started as
// a process on Qt's offscreen platform, in the same run. Also the peak resident memory of each.
// Usage: startup_bench PROGRAM MINIMAL_DIALOG [benchmark flags]

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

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
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "VORANDEL_REPORT_FIRST_PAINT=", 28) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("VORANDEL_REPORT_FIRST_PAINT=quit");
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = { arg0.data(), nullptr };

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        throw std::runtime_error("cannot start " + path);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    std::string seen;
    char buffer[256];
    Run run;
    while (seen.find("first-paint") == std::string::npos) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(out[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.maxRssKb = usage.ru_maxrss;
    if (seen.find("first-paint") == std::string::npos)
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
