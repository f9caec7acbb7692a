#pragma once

// The window manager: the layer's window records and the Win32-shaped functions over them. Every
// HWND is a record with a QWidget behind it; messages are delivered to the record's window procedure.
// Window.cpp holds the records, Messages.cpp sending, posting and timers, EventTranslation.cpp the
// one translation of Qt events into messages, DefWindowProc.cpp the default processing,
// WindowState.cpp and WindowGeometry.cpp a window's state and place, SystemSettings.cpp the
// desktop's settings.

#include "platform/win32/Types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QPoint;
class QWidget;

namespace platform {
class LayerWidget;
struct FontRecord;

// What a framework above the window manager attaches to a window record: its own window object,
// whose class derives from this one. The window manager carries the pointer and tells only whether
// one is attached; the framework, which owns the object, turns it back into its own type.
class WindowObject {
protected:
    WindowObject() = default;
    WindowObject(const WindowObject&) = default;
    WindowObject& operator=(const WindowObject&) = default;
    ~WindowObject() = default;
};
}

struct HWND__ {
    QWidget* widget = nullptr;         // the Qt widget that stands for the window
    bool ownWidget = true;             // false for a widget that a control brought with it
    HWND parent = nullptr;             // parent of a child window
    HWND owner = nullptr;              // owner of a top-level window
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    std::wstring className;
    UINT classStyle = 0;               // the window class's CS_ styles
    WNDPROC classProc = nullptr;       // the window class's own procedure
    WNDPROC wndProc = nullptr;         // the current procedure; the framework's once its object is attached
    platform::WindowObject* object = nullptr;   // the framework object attached to the window, if any
    std::wstring text;
    HFONT font = nullptr;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HMENU systemMenu = nullptr;
    HDC paintDC = nullptr;             // the device context of the paint in progress
    std::map<UINT_PTR, int> timers;    // window timer id -> Qt timer id
    LONG_PTR userData = 0;
    bool destroying = false;
};

// Window classes known to the layer; the dialog manager creates its items from these names.
constexpr const wchar_t* kStaticClass = L"Static";
constexpr const wchar_t* kButtonClass = L"Button";
constexpr const wchar_t* kDialogClass = L"#32770";

// Creates a window of one of the layer's classes. Child windows (WS_CHILD) get a child widget of the
// parent's widget; others become top-level widgets owned by `parent`.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, int id);

namespace platform {
// Wraps a widget that a control created itself as a child window of `parent`. Its events stay the
// control's own; the record lets the container and the dialog manager address it.
HWND AttachForeignWidget(QWidget* widget, HWND parent, int id, DWORD style);
// The pointer's screen position as the layer last saw it in its windows' events, and the widget it
// was over then (nullptr once it has left the window).
QPoint KnownPointerPosition();
QWidget* KnownPointerWidget();
// The pointer has left the top-level `window`: its known position moves outside it.
void PointerLeftWindow(QWidget* window);
// The window record behind a widget, or nullptr.
HWND WindowFromWidget(const QWidget* widget);
// The nearest window record at or above a widget.
HWND WindowAtOrAbove(const QWidget* widget);
// The widget that stands for a window, or nullptr.
QWidget* WindowWidget(HWND hwnd);
// The framework object attached to a window, or nullptr; attaching one sends no message.
WindowObject* GetWindowObject(HWND hwnd);
void SetWindowObject(HWND hwnd, WindowObject* object);
// The window's text as stored, without a message (the text GetWindowTextW copies).
std::wstring WindowText(HWND hwnd);
// Stores a window's text without WM_SETTEXT, as its creation stores its initial text.
void StoreWindowText(HWND hwnd, LPCWSTR text);
// Children of a window, in creation order.
std::vector<HWND> ChildWindows(HWND hwnd);
// Installs the message pump's filter on the running application (once); through it, the events of
// the layer's windows reach the event translation.
void InstallMessagePump();

// The framework above the window manager hooks in here, since the window manager knows nothing of
// it: the walk that may claim a message before it is dispatched (the pump's pre-translation), and
// the release of a framework object's handle as its window's record is freed.
using PreTranslateHook = BOOL (*)(MSG* msg);
using WindowFreedHook = void (*)(HWND hwnd);
void SetPreTranslateHook(PreTranslateHook hook);
void SetWindowFreedHook(WindowFreedHook hook);
} // namespace platform

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The screen position of the pointer when the last message was retrieved, as two signed 16-bit halves.
DWORD GetMessagePos();

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* timerProc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) was held at the last input message
// retrieved: the high bit (0x8000) is set when it was. Other keys read as not held.
SHORT GetKeyState(int virtualKey);

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
int GetWindowTextLengthW(HWND hwnd);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
// GWLP_WNDPROC and GWLP_USERDATA, else what GetWindowLongW/SetWindowLongW give.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
// GCLP_WNDPROC: the procedure of the window's class; other indices read as 0.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount);
// GW_OWNER: the owner of a top-level window; other relations read as nullptr.
HWND GetWindow(HWND hwnd, UINT relation);

BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

BOOL PtInRect(const RECT* rect, POINT point);
BOOL GetCursorPos(POINT* point);
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
BOOL MessageBeep(UINT type);

namespace platform {
// Replaces the desktop's beep with a function given the beep's type (for tests); an empty function
// restores the beep.
void SetMessageBeepHandler(std::function<void(UINT)> handler);
} // namespace platform
