#include "platform/win32/user/Session.h"

#include "platform/win32/user/KeyboardMove.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    // A window that is being moved with the keyboard holds the program in the move's own loop,
    // where no close could end it: the move ends first, as Escape would end it.
    platform::EndKeyboardMove();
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

// Qt's own report that it could not start a thread. The thread's owner may then wait on it for good
// (the session bus connection does, inside the first window's set-up), so the program ends here
// with the reason instead of hanging.
QtMessageHandler g_previousMessageHandler = nullptr;

void checkThreadStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
        const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
        const QByteArray reason = message.toLocal8Bit();
        (void)std::fprintf(stderr, "%s: cannot start a thread that the program needs, ending (%s)\n",
                           program.isEmpty() ? "program" : program.constData(), reason.constData());
        (void)std::fflush(stderr);
        // Other threads may hold locks that an orderly exit would wait on.
        std::_Exit(EXIT_FAILURE);
    }
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
}

} // namespace

namespace platform {

void InstallThreadStartCheck()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousMessageHandler = qInstallMessageHandler(checkThreadStart);
}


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
    // Ctrl+C in a terminal and the terminal's hang-up end the program the same way. A signal that
    // was ignored when the program started (nohup, a background job of a shell) stays ignored, as
    // the one who started it asked.
    for (const int signal : { SIGINT, SIGHUP }) {
        struct sigaction inherited = {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

} // namespace platform
