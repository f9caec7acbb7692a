#include "platform/win32/user/Controls.h"

#include "platform/win32/user/Painting.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QWidget>


namespace {

QRect clientRect(HWND hwnd)
{
    return QRect(0, 0, hwnd->widget->width(), hwnd->widget->height());
}

void paintStatic(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc || !dc->painter) {
        EndPaint(hwnd, &ps);
        return;
    }
    dc->textColor = GetSysColor(COLOR_WINDOWTEXT);
    HWND parent = hwnd->parent;
    auto brush = reinterpret_cast<HBRUSH>(parent ? SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(hwnd))
                                                 : 0);
    if (!IsWindow(hwnd))
        return;
    const RECT client { 0, 0, hwnd->widget->width(), hwnd->widget->height() };
    if (brush)
        FillRect(dc, &client, brush);

    QPainter& painter = *dc->painter;
    if ((hwnd->style & SS_TYPEMASK) == SS_ICON) {
        if (hwnd->iconBig)
            DrawIcon(dc, 0, 0, hwnd->iconBig);
        EndPaint(hwnd, &ps);
        return;
    }
    painter.save();
    painter.setFont(hwnd->font ? hwnd->font->font : QApplication::font());
    // On a dark palette a program's fixed text colour may be unreadable on the face; it is lightened
    // as far as needed. On a light palette the colour is drawn as given.
    painter.setPen(QColorFromColorRef(platform::ReadableTextColor(dc->textColor, GetSysColor(COLOR_BTNFACE))));
    int flags = Qt::TextWordWrap;
    const DWORD type = hwnd->style & SS_TYPEMASK;
    flags |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (hwnd->style & SS_CENTERIMAGE)
        flags = (flags & ~Qt::TextWordWrap) | Qt::AlignVCenter;
    else
        flags |= Qt::AlignTop;
    // '&' marks a mnemonic in a static's text unless SS_NOPREFIX says the text is literal.
    if (!(hwnd->style & SS_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    painter.drawText(clientRect(hwnd), flags, QString::fromStdWString(hwnd->text));
    painter.restore();
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paintStatic(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // A static paints its background in WM_PAINT, with the brush its parent gives it.
        return TRUE;
    case STM_SETICON: {
        HICON previous = hwnd->iconBig;
        hwnd->iconBig = reinterpret_cast<HICON>(wParam);
        // An icon static takes the size of the icon it shows, whatever its template said.
        if ((hwnd->style & SS_TYPEMASK) == SS_ICON && hwnd->iconBig && !(hwnd->style & SS_CENTERIMAGE))
            SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                         SWP_NOMOVE | SWP_NOZORDER);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(hwnd->iconBig);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A notify static reports the first press of a double-click as a click and the second as
        // a double-click, as the system's static control does.
        if ((hwnd->style & SS_NOTIFY) && hwnd->parent) {
            const WORD code = message == WM_LBUTTONDBLCLK ? STN_DBLCLK : STN_CLICKED;
            SendMessageW(hwnd->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(hwnd->id), code),
                         reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
