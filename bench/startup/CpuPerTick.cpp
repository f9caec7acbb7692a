// CPU time of the running panel at its 100 ms tick against a minimal Qt dialog sitting idle for the
// same time, each started as a process; prints the difference per tick.
// Usage: cpu_per_tick PROGRAM MINIMAL_DIALOG [SECONDS=60]
// The platform is Qt's offscreen one unless QT_QPA_PLATFORM names another (xcb with a DISPLAY).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Child {
    pid_t pid = 0;
    int out = -1;
};

Child start(const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env;
    bool platformSet = false;
    for (char** e = environ; *e; ++e) {
        platformSet = platformSet || std::strncmp(*e, "QT_QPA_PLATFORM=", 16) == 0;
        env.emplace_back(*e);
    }
    if (!platformSet)
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("VORANDEL_REPORT_FIRST_PAINT=1");
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = { arg0.data(), nullptr };
    Child child;
    if (posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        (void)std::fprintf(stderr, "cannot start %s\n", path.c_str());
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.out = fds[0];
    std::string seen;
    char buffer[128];
    while (seen.find("first-paint") == std::string::npos) {
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n <= 0) {
            (void)std::fprintf(stderr, "%s never painted\n", path.c_str());
            std::exit(2);
        }
        seen.append(buffer, static_cast<size_t>(n));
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
    Child child = start(path);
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
