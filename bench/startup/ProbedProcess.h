#pragma once

// Starting a program with the first-paint probe preloaded into it (FirstPaintProbe.cpp, switched on
// by VORANDEL_REPORT_FIRST_PAINT), its standard output on a pipe and its errors dropped, and waiting
// for the "first-paint" line the probe prints. Shared by the start-up and CPU measurements. The
// build names the probe library in FIRST_PAINT_PROBE.

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

struct ProbedProcess {
    pid_t pid = -1;
    int out = -1;   // the read end of the child's standard output
};

// Starts `path` with the probe set to `probeValue` ("quit" closes the window after the report). The
// platform is Qt's offscreen one, unless `keepPlatform` and the environment names another. Returns
// a pid of -1 when the program cannot be started.
inline ProbedProcess startProbed(const std::string& path, const char* probeValue, bool keepPlatform)
{
    ProbedProcess child;
    int fds[2];
    if (pipe(fds) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    bool platformSet = false;
    for (char** e = environ; *e; ++e) {
        const bool platform = std::strncmp(*e, "QT_QPA_PLATFORM=", 16) == 0;
        if ((platform && !keepPlatform) || std::strncmp(*e, "VORANDEL_REPORT_FIRST_PAINT=", 28) == 0
            || std::strncmp(*e, "LD_PRELOAD=", 11) == 0)
            continue;
        platformSet = platformSet || platform;
        env.emplace_back(*e);
    }
    if (!platformSet)
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back(std::string("VORANDEL_REPORT_FIRST_PAINT=") + probeValue);
    env.emplace_back(std::string("LD_PRELOAD=") + FIRST_PAINT_PROBE);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = { arg0.data(), nullptr };

    const bool started = posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        child.pid = -1;
        return child;
    }
    child.out = fds[0];
    return child;
}

// Reads the child's output up to its "first-paint" line; false when the output ends before it.
inline bool waitForFirstPaint(const ProbedProcess& child)
{
    std::string seen;
    char buffer[256];
    while (seen.find("first-paint") == std::string::npos) {
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}
