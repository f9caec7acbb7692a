// CPU time of the running panel at its 100 ms tick against a minimal Qt dialog sitting idle for the
// same time, each started as a process; prints the difference per tick.
// Usage: cpu_per_tick PROGRAM MINIMAL_DIALOG [SECONDS=60]
// The platform is Qt's offscreen one unless QT_QPA_PLATFORM names another (xcb with a DISPLAY).

#include "ProbedProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// User plus system CPU time of a process, in seconds.
double cpuSeconds(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char line[2048] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    (void)std::fclose(f);
    line[n] = 0;
    // Fields after the command name, which is in parentheses and may hold blanks.
    const char* rest = std::strrchr(line, ')');
    if (!rest)
        return 0;
    // utime and stime are the 12th and 13th fields after it.
    const char* p = rest + 1;
    for (int field = 0; field < 11 && *p; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    char* end = nullptr;
    const unsigned long utime = std::strtoul(p, &end, 10);
    const unsigned long stime = std::strtoul(end, nullptr, 10);
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double measure(const std::string& path, int seconds)
{
    const ProbedProcess child = start(path);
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
        (void)std::fprintf(stderr, "usage: %s PROGRAM MINIMAL_DIALOG [SECONDS]\n", argv[0]);
        return 2;
    }
    const long asked = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 60;
    const int seconds = asked > 0 && asked <= 3600 ? static_cast<int>(asked) : 60;
    const double panel = measure(argv[1], seconds);
    const double minimal = measure(argv[2], seconds);
    const double ticks = seconds * 10.0;
    std::printf("CPU over %d s: panel %.3f s, minimal dialog idle %.3f s\n", seconds, panel, minimal);
    std::printf("difference per tick: %.3f ms (%.0f ticks)\n", (panel - minimal) * 1000.0 / ticks, ticks);
    return 0;
}
