#pragma once

// The common tooltip control.
//
// A tooltip control is a hidden window that holds tools: rectangles of other windows, each with a
// text. It learns of the pointer only from the messages relayed to it (TTM_RELAYEVENT): a mouse move
// inside a tool starts the usual delay, after which the tool's text shows by the pointer in the
// desktop's tooltip. While a tip is pending or showing, the control checks every 100 ms whether the
// pointer is still inside the tool, as the Windows control does; a click in the tool, the pointer
// leaving it, or the time a tip stays up ends the tip.

#include "platform/win32/Types.h"

constexpr const wchar_t* kToolTipClass = L"tooltips_class32";

constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;

struct TOOLINFOW {
    UINT cbSize = sizeof(TOOLINFOW);
    UINT uFlags = 0;
    HWND hwnd = nullptr;         // the window that holds the tool
    UINT_PTR uId = 0;            // the tool's id in that window
    RECT rect;                   // the tool, in the window's client coordinates
    HINSTANCE hinst = nullptr;
    LPWSTR lpszText = nullptr;   // the text; the control keeps a copy
    LPARAM lParam = 0;
};

// The control's window procedure.
LRESULT ToolTipWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {
// Registers the tooltip class with the window manager, once; windows of kToolTipClass can be
// created from then on, as after InitCommonControlsEx.
void RegisterToolTipClass();
}
