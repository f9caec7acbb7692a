/*
 * Reads and changes a window's place and size directly on its Qt widget, keeping no copy in the
 * record. Functions that take a handle return FALSE for a dead one or one without a widget, and
 * leave the caller's output untouched. Rectangles are half-open as in Win32: right and bottom lie
 * just outside.
 */
#include "platform/win32/user/Window.h"

#include <QWidget>

#include <algorithm>

// Where a window is and how big: its rectangles, coordinate mapping, moves and invalidation.

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect || !hwnd->widget)
        return FALSE;
    *rect = { 0, 0, hwnd->widget->width(), hwnd->widget->height() };
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect || !hwnd->widget)
        return FALSE;
    // Child windows have no frame of their own; a top-level window's frame belongs to the window manager.
    const QRect frame = (hwnd->style & WS_CHILD) ? hwnd->widget->rect() : hwnd->widget->frameGeometry();
    // A child's rect() starts at (0, 0), so its origin comes from mapping to the screen: a 100 by
    // 20 child at screen (300, 200) gives { 300, 200, 400, 220 }.
    const QPoint origin = (hwnd->style & WS_CHILD) ? hwnd->widget->mapToGlobal(QPoint(0, 0)) : frame.topLeft();
    *rect = { origin.x(), origin.y(), origin.x() + frame.width(), origin.y() + frame.height() };
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point || !hwnd->widget)
        return FALSE;
    const QPoint local = hwnd->widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = { local.x(), local.y() };
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point || !hwnd->widget)
        return FALSE;
    const QPoint global = hwnd->widget->mapToGlobal(QPoint(point->x, point->y));
    *point = { global.x(), global.y() };
    return TRUE;
}

// The second handle is ignored, so stacking order does not change. For a child, x and y are
// relative to the parent's widget.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsWindow(hwnd) || !hwnd->widget)
        return FALSE;
    QWidget* widget = hwnd->widget;
    const QPoint pos = (flags & SWP_NOMOVE) ? widget->pos() : QPoint(x, y);
    const QSize size = (flags & SWP_NOSIZE) ? widget->size() : QSize(std::max(cx, 0), std::max(cy, 0));
    // A fixed size also sets the minimum and maximum, so the user cannot resize the window
    // afterwards.
    if (!(hwnd->style & WS_CHILD) && !(flags & SWP_NOSIZE))
        widget->setFixedSize(size);
    // For a top-level window move() places the frame, the same corner GetWindowRect reports;
    // setGeometry would place the area inside it.
    if (hwnd->style & WS_CHILD)
        widget->setGeometry(QRect(pos, size));
    else
        widget->move(pos);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    // QRect takes its bottom-right corner as inside, hence the -1 below: { 10, 10, 30, 20 }
    // becomes corners (10, 10) and (29, 19), 20 by 10 pixels. update() only schedules the repaint.
    if (!IsWindow(hwnd) || !hwnd->widget)
        return FALSE;
    // Every repaint of a layer window starts with WM_ERASEBKGND, so invalidating always erases.
    if (rect)
        hwnd->widget->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        hwnd->widget->update();
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    // With { 0, 0, 10, 10 }, (9, 9) is inside and (10, 9) is not.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
