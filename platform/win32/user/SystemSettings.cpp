/*
 * Answers questions about the desktop from Qt and from what the layer has seen itself. The pointer
 * position is the last one known from the layer's window events, colours are read from the
 * application palette, and metrics are fixed numbers. The beep goes through one replaceable
 * handler that lasts as long as the program.
 */
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QPalette>

#include <functional>

// The desktop's settings as the system reports them: the pointer's position, metrics, colours
// and the beep.

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    const QPoint pos = platform::KnownPointerPosition();
    *point = { pos.x(), pos.y() };
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        // Zero stands for a metric that has no value here.
        return 0;
    }
}

COLORREF GetSysColor(int index)
{
    // Fetched afresh on each call, so a change of palette shows in the next colour asked for.
    const QPalette palette = QApplication::palette();
    QColor color;
    switch (index) {
    case COLOR_BTNFACE:
        color = palette.color(QPalette::Window);
        break;
    case COLOR_WINDOW:
        color = palette.color(QPalette::Base);
        break;
    case COLOR_GRAYTEXT:
        color = palette.color(QPalette::Disabled, QPalette::WindowText);
        break;
    case COLOR_BTNTEXT:
        color = palette.color(QPalette::ButtonText);
        break;
    case COLOR_WINDOWTEXT:
    // An index without its own case gets the window text colour instead of an error.
    default:
        color = palette.color(QPalette::WindowText);
        break;
    }
    return RGB(color.red(), color.green(), color.blue());
}

namespace {

std::function<void(UINT)>& beepHandler()
{
    static std::function<void(UINT)> handler;
    return handler;
}

} // namespace

BOOL MessageBeep(UINT type)
{
    // An empty std::function tests as false, so storing one brings the Qt beep back.
    if (beepHandler())
        beepHandler()(type);
    else
        QApplication::beep();
    return TRUE;
}

namespace platform {

void SetMessageBeepHandler(std::function<void(UINT)> handler)
{
    beepHandler() = std::move(handler);
}

} // namespace platform
