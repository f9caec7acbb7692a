/*
 * Carries out Win32 drawing, icon and cursor calls through Qt. A device context draws only while
 * it holds a painter; without one, the fill and icon calls still report success but paint nothing.
 * BeginPaint hands out the context kept in the window, while GetDC allocates one that ReleaseDC
 * must free. DestroyIcon deletes only icons not marked as shared, such as the copies from
 * CopyIcon.
 */
#include "platform/win32/user/Painting.h"

#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace platform {

COLORREF ReadableTextColor(COLORREF text, COLORREF face)
{
    // The level that WCAG 2 asks of normal text, reached where the strokes are drawn. Smoothed small
    // text seldom covers a pixel whole, so the cores of its strokes are a mix of the colour and the
    // face: the colour is chosen so that a pixel the stroke covers to this share still reads at the
    // level.
    constexpr double kMinimumContrast = 4.5;
    constexpr int kStrokeCoverage = 93;   // percent
    // Mixes each channel in whole numbers: on a face value of 32, a text value of 128 is judged as
    // 32 + 96 * 93 / 100 = 121.
    const auto stroke = [face](COLORREF color) {
        const auto mix = [](int from, int to) { return from + (to - from) * kStrokeCoverage / 100; };
        return RGB(mix(GetRValue(face), GetRValue(color)), mix(GetGValue(face), GetGValue(color)),
                   mix(GetBValue(face), GetBValue(color)));
    };
    const auto readable = [&](COLORREF color) { return ContrastRatio(stroke(color), face) >= kMinimumContrast; };
    const bool darkFace = RelativeLuminance(face) < RelativeLuminance(GetSysColor(COLOR_WINDOWTEXT));
    if (!darkFace || readable(text))
        return text;
    // Step 32 takes a channel of 128 to 128 + 127 * 32 / 64 = 191. The first readable step wins,
    // which keeps the change small.
    const auto mix = [](int channel, int step) { return channel + (255 - channel) * step / 64; };
    for (int step = 1; step <= 64; ++step) {
        const COLORREF lighter = RGB(mix(GetRValue(text), step), mix(GetGValue(text), step), mix(GetBValue(text), step));
        if (readable(lighter))
            return lighter;
    }
    // Reached only when step 64, which is white itself, still misses the ratio.
    return RGB(255, 255, 255);
}

} // namespace platform

HBRUSH GetSysColorBrush(int index)
{
    static HBRUSH__ brushes[32];
    if (index < 0 || index >= 32)
        return nullptr;
    // Refilled on each call to pick up a changed system colour; brushes handed out earlier for
    // this index share the slot and change too.
    brushes[index] = { false, GetSysColor(index), true };
    return &brushes[index];
}

HDC GetDC(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    auto* dc = new HDC__;
    dc->hwnd = hwnd;
    dc->font = hwnd->font;
    return dc;
}

int ReleaseDC(HWND, HDC dc)
{
    if (!dc || dc->painter)
        return 0;
    delete dc;
    return 1;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!dc || !rect || !brush)
        return 0;
    if (dc->painter && !brush->hollow)
        dc->painter->fillRect(platform::QRectFromRect(*rect), QColorFromColorRef(brush->color));
    return 1;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy)
{
    if (!dc || !icon)
        return FALSE;
    if (dc->painter)
        icon->icon.paint(dc->painter, QRect(x, y, cx, cy));
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    if (!IsWindow(hwnd) || !ps)
        return nullptr;
    // When this is null, the call returns null, though rcPaint is still filled with the whole
    // client area.
    ps->hdc = hwnd->paintDC;
    ps->fErase = FALSE;
    GetClientRect(hwnd, &ps->rcPaint);
    if (ps->hdc)
        ps->hdc->font = hwnd->font;
    return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return TRUE;
}

HICON CopyIcon(HICON icon)
{
    if (!icon)
        return nullptr;
    auto* copy = new HICON__(*icon);
    copy->shared = false;
    return copy;
}

BOOL DestroyIcon(HICON icon)
{
    if (!icon || icon->shared)
        return FALSE;
    delete icon;
    return TRUE;
}

namespace {
HCURSOR g_cursor = nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = g_cursor;
    // Stored before the widget lookup, so GetCursor reports it even when no widget is known under
    // the pointer.
    g_cursor = cursor;
    QWidget* under = platform::KnownPointerWidget();
    if (!under)
        return previous;
    QWidget* target = under;
    if (HWND hwnd = platform::WindowAtOrAbove(under))
        target = hwnd->widget;
    if (!cursor)
        target->setCursor(Qt::BlankCursor);
    else if (cursor->isCursor && cursor->icon.isNull())
        target->setCursor(cursor->shape);
    else
        target->setCursor(QCursor(cursor->icon.pixmap(32), cursor->hotSpot.x(), cursor->hotSpot.y()));
    return previous;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

HCURSOR LoadArrowCursor()
{
    // The empty icon makes SetCursor use the Qt shape, and the shared flag keeps DestroyIcon from
    // deleting this static object.
    static HICON__ arrow { QIcon(), QPoint(), true, Qt::ArrowCursor, true };
    return &arrow;
}
