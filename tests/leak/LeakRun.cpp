// A scripted run of the program for the leak checks: the real start-up, panel, gauges, labels and
// About box on Qt's offscreen platform, through 1,000 ticks, with the About box opened and closed and
// both labels hovered and clicked. Opening a link goes to recording stand-ins for the desktop, so the
// run starts no browser. Exits 0 when the script ran to its end.

#include "app/VorandelMFCCircular2Example.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/shell/Shell.h"
#include "platform/win32/user/Window.h"
#include "res/Resource.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

int g_opened = 0;
int g_launched = 0;
int g_aboutOpened = 0;
bool g_done = false;

HWND topLevelDialogOtherThan(HWND panel)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        HWND hwnd = platform::WindowFromWidget(w);
        if (hwnd && hwnd != panel && w->isVisible())
            return hwnd;
    }
    return nullptr;
}

void hoverAndClick(HWND label)
{
    SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    SendMessageW(label, WM_LBUTTONDOWN, 1, MAKELPARAM(2, 2));
    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // The pointer has gone: the label's hover timer notices.
    SendMessageW(label, WM_TIMER, 100, 0);
}

void script()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !IsWindow(main->m_hWnd)) {
        (void)std::fputs("leak run: no panel\n", stderr);
        return;
    }
    HWND panel = main->m_hWnd;
    for (int tick = 0; tick < 1000; ++tick) {
        SendMessageW(panel, WM_TIMER, 1, 0);
        if (tick % 10 == 0) {
            panel->widget->repaint();
            QCoreApplication::processEvents();
        }
        if (tick % 250 == 0) {
            // The About box runs in its own loop; a queued Enter ends it.
            QTimer::singleShot(20, [panel] {
                if (HWND about = topLevelDialogOtherThan(panel)) {
                    ++g_aboutOpened;
                    SendMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
                }
            });
            SendMessageW(panel, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        }
        if (tick % 200 == 0) {
            hoverAndClick(GetDlgItem(panel, IDC_LINK_WEB));
            hoverAndClick(GetDlgItem(panel, IDC_LINK_MAIL));
        }
    }
    g_done = true;
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

// Runs once the application exists; the script itself runs in the panel's modal loop.
void scheduleScript()
{
    QTimer::singleShot(0, script);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleScript)

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The web label opens through the shell; the mail label's shell call fails and goes to the
    // browser command, which a recording launcher takes.
    platform::SetShellExecuteHandler([](const platform::ShellExecuteRequest& r) -> UINT {
        ++g_opened;
        return r.file.find(L'@') == std::wstring::npos ? 42 : 31;
    });
    platform::SetProcessLauncher([](std::string_view, const std::vector<std::string>&) -> UINT {
        ++g_launched;
        return 33;
    });
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
    const int code = AfxWinMain(argc, argv);
    std::printf("leak run: %s, %d opens, %d launches, %d About boxes, exit %d\n", g_done ? "complete" : "INCOMPLETE",
                g_opened, g_launched, g_aboutOpened, code);
    return g_done && g_aboutOpened == 4 && g_opened > 0 ? 0 : 1;
}
