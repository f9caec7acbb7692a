#pragma once

// The window manager's predefined window classes and their procedures.

#include "platform/win32/Types.h"

#include <QAccessible>

// Icon statics: set or read the icon. Setting it sizes the control to the icon, as Windows does.
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;

// The static control: text (left, centred or right-aligned), or an icon (SS_ICON) drawn at the
// system's icon size. It asks its parent
// for colours with WM_CTLCOLORSTATIC and, with SS_NOTIFY, reports clicks with STN_CLICKED.
LRESULT StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The push button, drawn with the desktop's style; a click sends BN_CLICKED to the parent.
LRESULT ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {

// A window class that a module above the window manager brings, as the common controls register
// theirs when they are initialised: its procedure, its class styles and the role assistive
// technology gives its windows.
struct SystemClass {
    WNDPROC procedure = nullptr;
    UINT style = 0;
    QAccessible::Role role = QAccessible::Client;
};
// Adds the class, or replaces the one of that name; windows of it can be created from then on.
void RegisterSystemClass(LPCWSTR className, const SystemClass& systemClass);
// The registered class of that name, or nullptr.
const SystemClass* FindSystemClass(LPCWSTR className);

// The procedure of a window class known to the layer ("Static", "Button", "#32770" and the
// registered ones), or nullptr.
WNDPROC ClassProcedure(LPCWSTR className);
// The class styles (CS_) of one of the layer's window classes.
UINT ClassStyle(LPCWSTR className);

} // namespace platform
