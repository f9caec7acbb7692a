/*
 * Reads and changes what a window record holds and carries visibility, enabled state and focus
 * over to the Qt widget. Visibility is read back from the widget, the enabled state from the style
 * bits. Setting text goes through WM_SETTEXT so that the window procedure takes part, while
 * GetWindowTextW and WindowText read the stored string directly. Handles are checked with IsWindow
 * before a record is dereferenced, so a dead one yields a neutral result.
 */
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

// A window's visibility, enabled state, family, focus, text and long values.

namespace {

// Copies as much of `text` as fits with its NUL into a caller's buffer of `maxCount` characters.
int copyTruncated(const std::wstring& text, LPWSTR buffer, int maxCount)
{
    // Callers guarantee maxCount >= 1. "abcdef" with maxCount 4 copies min(6, 3) = 3 characters,
    // then the NUL, and returns 3; with maxCount 1 only the NUL is written.
    const int count = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}

} // namespace

BOOL ShowWindow(HWND hwnd, int command)
{
    if (!IsWindow(hwnd) || !hwnd->widget)
        return FALSE;
    // The result is the earlier visibility, not success, so it must be read before the widget
    // changes.
    const BOOL wasVisible = hwnd->widget->isVisible();
    if (command == SW_HIDE) {
        hwnd->style &= ~WS_VISIBLE;
        hwnd->widget->hide();
    } else {
        // The style bit is kept in step so that GWL_STYLE reports it.
        hwnd->style |= WS_VISIBLE;
        hwnd->widget->show();
        // Only a top-level window comes to the front and is activated; showing a child leaves
        // activation alone.
        if (!(hwnd->style & WS_CHILD)) {
            hwnd->widget->raise();
            hwnd->widget->activateWindow();
        }
    }
    return wasVisible;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (!IsWindow(hwnd))
        return FALSE;
    const BOOL wasDisabled = (hwnd->style & WS_DISABLED) != 0;
    if (enable)
        hwnd->style &= ~WS_DISABLED;
    else
        hwnd->style |= WS_DISABLED;
    // A child is disabled in Qt too; a top-level window keeps painting and ticking, and the message
    // pump drops its input, since disabling a Qt window would also disable the windows it owns.
    if ((hwnd->style & WS_CHILD) && hwnd->widget)
        hwnd->widget->setEnabled(enable != FALSE);
    // Both sides are equal only when the state really changes: disabled (1) and enabling (1), or
    // enabled (0) and disabling (0). Repeating the current state sends nothing.
    if (wasDisabled == (enable != FALSE))
        SendMessageW(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    // Looks at the window's own bit only; a disabled parent does not count.
    return IsWindow(hwnd) && !(hwnd->style & WS_DISABLED);
}

BOOL IsWindowVisible(HWND hwnd)
{
    // Qt reports a child as visible only while its ancestors are, so this can be FALSE although
    // WS_VISIBLE is set.
    return IsWindow(hwnd) && hwnd->widget && hwnd->widget->isVisible();
}

BOOL IsIconic(HWND hwnd)
{
    return IsWindow(hwnd) && hwnd->widget && hwnd->widget->isMinimized();
}

HWND GetParent(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    // As in Win32, a top-level window reports its owner here.
    return (hwnd->style & WS_CHILD) ? hwnd->parent : hwnd->owner;
}

HWND GetDlgItem(HWND dialog, int id)
{
    // Searches direct children only. If an id occurs twice, the child created first wins.
    for (HWND child : platform::ChildWindows(dialog)) {
        if (child->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->id : 0;
}

HWND SetFocus(HWND hwnd)
{
    // Taken first, since setFocus changes what GetFocus answers.
    HWND previous = GetFocus();
    if (IsWindow(hwnd) && hwnd->widget)
        hwnd->widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetFocus()
{
    // Focus may sit on an inner widget without a record, so the nearest window above it is
    // reported; nullptr if there is none.
    return platform::WindowAtOrAbove(QApplication::focusWidget());
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    // Terminated before the handle check, so a dead handle still leaves the caller an empty
    // string.
    buffer[0] = 0;
    if (!IsWindow(hwnd))
        return 0;
    return copyTruncated(hwnd->text, buffer, maxCount);
}

int GetWindowTextLengthW(HWND hwnd)
{
    // Asks the window procedure, whereas GetWindowTextW reads the record.
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    if (!IsWindow(hwnd))
        return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(hwnd->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(hwnd->exStyle);
    case GWL_ID:
        return hwnd->id;
    default:
        return 0;
    }
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    if (!IsWindow(hwnd))
        return 0;
    const LONG old = GetWindowLongW(hwnd, index);
    switch (index) {
    case GWL_STYLE:
        // Changes the stored bits only. The widget is neither shown, hidden nor disabled;
        // ShowWindow and EnableWindow do that.
        hwnd->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        hwnd->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        hwnd->id = value;
        break;
    default:
        // Nothing was stored for an unknown index.
        return 0;
    }
    return old;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    if (!IsWindow(hwnd))
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(hwnd->wndProc);
    case GWLP_USERDATA:
        return hwnd->userData;
    default:
        return GetWindowLongW(hwnd, index);
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    if (!IsWindow(hwnd))
        return 0;
    const LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        // Returning the old procedure lets the new one pass messages on to it through
        // CallWindowProcW.
        hwnd->wndProc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_USERDATA:
        hwnd->userData = value;
        return old;
    default:
        // These values are narrowed to LONG; only the procedure and user data keep pointer width.
        return SetWindowLongW(hwnd, index, static_cast<LONG>(value));
    }
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
    if (!IsWindow(hwnd) || index != GCLP_WNDPROC)
        return 0;
    // Replacing the window's procedure through GWLP_WNDPROC leaves this value as it was at
    // creation.
    return reinterpret_cast<ULONG_PTR>(hwnd->classProc);
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    buffer[0] = 0;
    if (!IsWindow(hwnd))
        return 0;
    return copyTruncated(hwnd->className, buffer, maxCount);
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    return IsWindow(hwnd) && relation == GW_OWNER ? hwnd->owner : nullptr;
}

namespace platform {

QWidget* WindowWidget(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->widget : nullptr;
}

WindowObject* GetWindowObject(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->object : nullptr;
}

void SetWindowObject(HWND hwnd, WindowObject* object)
{
    if (IsWindow(hwnd))
        hwnd->object = object;
}

std::wstring WindowText(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->text : std::wstring();
}

void StoreWindowText(HWND hwnd, LPCWSTR text)
{
    // Null is stored as empty text, since a std::wstring cannot be assigned from a null pointer.
    if (IsWindow(hwnd))
        hwnd->text = text ? text : L"";
}

} // namespace platform
