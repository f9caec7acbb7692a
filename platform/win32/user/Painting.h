#pragma once

// Painting windows: the device context of a window and of its paint in progress, filling with
// brushes and drawing icons, the system's colour brushes, and the pointer's cursor.

#include "platform/win32/Types.h"
#include "platform/win32/gdi/Gdi.h"

HBRUSH GetSysColorBrush(int index);

namespace platform {
// The text colour to draw on `face`. On a dark face (darker than the desktop's window text) a colour
// whose smoothed strokes would read below 4.5:1 is mixed toward white until they reach it, keeping
// its hue; on a light face, and for a colour that is readable already, `text` itself.
COLORREF ReadableTextColor(COLORREF text, COLORREF face);
} // namespace platform

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy);

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The desktop's arrow cursor.
HCURSOR LoadArrowCursor();
