#include "platform/win32/user/Window.h"

#include "platform/win32/user/KeyboardMove.h"
#include "platform/win32/user/Painting.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

// The default processing of the messages that a window procedure leaves.

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        hwnd->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (hwnd->widget && !(hwnd->style & WS_CHILD))
            hwnd->widget->setWindowTitle(QString::fromStdWString(hwnd->text));
        if (hwnd->widget)
            hwnd->widget->update();
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(hwnd->text.size());
    case WM_SETFONT:
        hwnd->font = reinterpret_cast<HFONT>(wParam);
        if (lParam && hwnd->widget)
            hwnd->widget->update();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(hwnd->font);
    case WM_SETICON: {
        auto* icon = reinterpret_cast<HICON>(lParam);
        HICON& slot = wParam == ICON_BIG ? hwnd->iconBig : hwnd->iconSmall;
        HICON old = slot;
        slot = icon;
        if (hwnd->widget && !(hwnd->style & WS_CHILD)) {
            HICON big = hwnd->iconBig, small = hwnd->iconSmall;
            if (!big || !small || big == small) {
                // One icon for every size: it stays as it is, decoded only as far as it is drawn.
                HICON only = big ? big : small;
                hwnd->widget->setWindowIcon(only ? only->icon : QIcon());
            } else {
                QIcon combined;
                for (HICON each : { big, small }) {
                    for (const QSize& size : each->icon.availableSizes())
                        combined.addPixmap(each->icon.pixmap(size));
                }
                hwnd->widget->setWindowIcon(combined);
            }
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? hwnd->iconBig : hwnd->iconSmall);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The standard window commands. The window manager owns the frame on this desktop: Move
        // asks it to let the user move the window, as far as it supports that.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MOVE && hwnd->widget && hwnd->widget->windowHandle()
                 && platform::PlatformMovesWindows(QGuiApplication::platformName())) {
            // Chosen with the keyboard (lParam 0), the window follows the arrow keys, as on Windows;
            // chosen with the mouse, it follows the pointer.
            if (lParam == 0)
                platform::RunKeyboardMove(hwnd);
            else
                hwnd->widget->windowHandle()->startSystemMove();
        }
        else if ((wParam & 0xFFF0) == SC_MINIMIZE && hwnd->widget)
            hwnd->widget->showMinimized();
        else if ((wParam & 0xFFF0) == SC_RESTORE && hwnd->widget)
            hwnd->widget->showNormal();
        return 0;
    case WM_SETCURSOR:
        // A child first asks its parent, which may set a cursor of its own; otherwise the arrow.
        if ((hwnd->style & WS_CHILD) && hwnd->parent && SendMessageW(hwnd->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT)
            SetCursor(LoadArrowCursor());
        return FALSE;
    case WM_CONTEXTMENU:
        if ((hwnd->style & WS_CHILD) && hwnd->parent)
            SendMessageW(hwnd->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        RECT rect;
        GetClientRect(hwnd, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    case WM_ICONERASEBKGND:
        return SendMessageW(hwnd, WM_ERASEBKGND, wParam, 0);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        // WM_QUERYDRAGICON among them: no icon of the window's own to drag.
        return 0;
    }
}
