/*
 * Draws a push button with the widget's Qt style and turns a mouse click or the release of the
 * space bar into BN_CLICKED for the parent. One flag, shared by all buttons, carries a press from
 * button down to button up, and each change invalidates the button so that the next paint shows
 * it.
 */
#include "platform/win32/user/Controls.h"

#include "platform/win32/user/Painting.h"
#include "platform/win32/user/Window.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

bool g_buttonPressed = false;

void paintButton(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc || !dc->painter)
        return;
    QWidget* widget = hwnd->widget;
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = QString::fromStdWString(hwnd->text);
    option.features = (hwnd->style & 0x0F) == BS_DEFPUSHBUTTON ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    // The flag doesn't say which button was pressed; the mouse grab does, so other buttons
    // repainted meanwhile stay raised.
    if (g_buttonPressed && QWidget::mouseGrabber() == widget)
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    if (hwnd->font)
        dc->painter->setFont(hwnd->font->font);
    // Taken after setFont, so that the style measures the label in the font it is drawn in.
    option.fontMetrics = dc->painter->fontMetrics();
    widget->style()->drawControl(QStyle::CE_PushButton, &option, dc->painter, widget);
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paintButton(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A push button takes the second press of a double-click as another press.
        g_buttonPressed = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP: {
        // Read and cleared before the parent is told, since its handler may open a dialog or
        // destroy this button before the send returns.
        const bool wasPressed = g_buttonPressed;
        g_buttonPressed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        RECT client;
        GetClientRect(hwnd, &client);
        // The coordinates are signed: a release left of or above the button is negative and falls
        // outside.
        const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        // A click is a press and a release inside the button.
        if (wasPressed && PtInRect(&client, at) && hwnd->parent)
            SendMessageW(hwnd->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(hwnd->id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    case WM_KEYUP:
        // Acting on the release gives one click however long the key repeats.
        if (wParam == VK_SPACE && hwnd->parent)
            SendMessageW(hwnd->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(hwnd->id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
