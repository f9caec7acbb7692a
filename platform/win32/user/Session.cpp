#include "platform/win32/user/Session.h"

#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

int g_signalPipe[2] = { -1, -1 };

// Only async-signal-safe work here: one byte into the pipe that the event loop watches.
extern "C" void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void closeTopLevelWindows()
{
    std::vector<HWND> enabled;
    std::vector<HWND> disabled;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        HWND hwnd = platform::WindowFromWidget(widget);
        if (!hwnd || !IsWindowVisible(hwnd))
            continue;
        (IsWindowEnabled(hwnd) ? enabled : disabled).push_back(hwnd);
    }
    for (HWND hwnd : enabled)
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    for (HWND hwnd : disabled)
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

} // namespace

namespace platform {

void InstallTerminationHandler()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) { }
        closeTopLevelWindows();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace platform
