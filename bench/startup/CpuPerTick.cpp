// CPU time of the running panel at its 100 ms tick against a minimal Qt dialog sitting idle for the
// same time, each started as a process; prints the difference per tick.
// Usage: cpu_per_tick PROGRAM MINIMAL_DIALOG [SECONDS=60 [WARMUP=0]]
// WARMUP seconds pass after the first paint before the measurement starts: the panel keeps the
// needles it turned, and after a few minutes its walk finds most of them kept.
// The platform is Qt's offscreen one unless QT_QPA_PLATFORM names another (xcb with a DISPLAY).

#include "ProbedProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts `path` and waits for its first paint; ends the measurement when it cannot.
ProbedProcess start(const std::string& path)
{
    const ProbedProcess child = startProbed(path, "1", true);
    if (child.pid < 0) {
        (void)std::fprintf(stderr, "cannot start %s\n", path.c_str());
        std::exit(2);
    }
    if (!waitForFirstPaint(child)) {
        (void)std::fprintf(stderr, "%s never painted\n", path.c_str());
        std::exit(2);
    }
    return child;
}

// The time the threads of a process have run on a CPU, in seconds, as the scheduler counts it
// (/proc/PID/task/TID/schedstat, in nanoseconds). The user and system times of /proc/PID/stat
// are sampled at the kernel's tick, and a program that wakes for a millisecond every 100 ms can
// fall between the samples: on a virtual machine they showed it idle. A thread that ends between
// two readings is left out of the second; the panel's ticks run on its GUI thread.
double cpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    unsigned long long ns = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        FILE* f = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r");
        if (!f)
            continue;
        char line[128] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, f);
        (void)std::fclose(f);
        line[n] = 0;
        ns += std::strtoull(line, nullptr, 10);
    }
    closedir(dir);
    return static_cast<double>(ns) / 1e9;
}

double measure(const std::string& path, int seconds, int warmUp)
{
    const ProbedProcess child = start(path);
    sleep(static_cast<unsigned>(warmUp));
    const double before = cpuSeconds(child.pid);
    sleep(static_cast<unsigned>(seconds));
    const double after = cpuSeconds(child.pid);
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);
    close(child.out);
    return after - before;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        (void)std::fprintf(stderr, "usage: %s PROGRAM MINIMAL_DIALOG [SECONDS [WARMUP]]\n", argv[0]);
        return 2;
    }
    const long asked = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 60;
    const int seconds = asked > 0 && asked <= 3600 ? static_cast<int>(asked) : 60;
    const long warm = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 0;
    const int warmUp = warm > 0 && warm <= 3600 ? static_cast<int>(warm) : 0;
    const double panel = measure(argv[1], seconds, warmUp);
    const double minimal = measure(argv[2], seconds, 0);
    const double ticks = seconds * 10.0;
    std::printf("CPU over %d s after %d s: panel %.3f s, minimal dialog idle %.3f s\n", seconds, warmUp, panel, minimal);
    std::printf("difference per tick: %.3f ms (%.0f ticks)\n", (panel - minimal) * 1000.0 / ticks, ticks);
    return 0;
}
