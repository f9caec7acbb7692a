/*
 * Keeps each HWND as a heap record tied to a widget and runs its life from creation to release.
 * Creation registers the record before WM_CREATE goes out, so the handler already has a live
 * handle. Destruction takes two passes: WM_DESTROY travels from parent to children, then the
 * records are freed from the children up. Handlers can destroy windows while either pass runs, so
 * the passes walk copies of the child lists and ask IsWindow again before touching a child.
 */
#include "platform/win32/user/Window.h"

#include "platform/win32/user/Controls.h"
#include "platform/win32/user/LayerWidget.h"

#include <QWidget>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The window records: creation, the three registries (live windows, children in creation order,
// widgets to windows) and destruction.

namespace {

std::unordered_set<HWND>& liveWindows()
{
    static std::unordered_set<HWND> windows;
    return windows;
}

std::unordered_map<HWND, std::vector<HWND>>& childLists()
{
    static std::unordered_map<HWND, std::vector<HWND>> children;
    return children;
}

std::unordered_map<const QWidget*, HWND>& widgetIndex()
{
    static std::unordered_map<const QWidget*, HWND> index;
    return index;
}

platform::WindowFreedHook& windowFreedHook()
{
    static platform::WindowFreedHook hook = nullptr;
    return hook;
}

HWND registerWindow(HWND hwnd)
{
    liveWindows().insert(hwnd);
    widgetIndex()[hwnd->widget] = hwnd;
    if (hwnd->parent)
        childLists()[hwnd->parent].push_back(hwnd);
    return hwnd;
}

void sendDestroy(HWND hwnd)
{
    // Set before the message, so that a handler calling DestroyWindow on this same window gets
    // FALSE instead of starting a second teardown.
    hwnd->destroying = true;
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : platform::ChildWindows(hwnd)) {
        if (IsWindow(child))
            sendDestroy(child);
    }
}

void freeWindow(HWND hwnd)
{
    for (HWND child : platform::ChildWindows(hwnd)) {
        if (IsWindow(child))
            freeWindow(child);
    }
    // The loop relies on KillTimer taking the entry out of the map, and runs while the handle is
    // still registered.
    while (!hwnd->timers.empty())
        KillTimer(hwnd, hwnd->timers.begin()->first);
    // The window's last message: its children are already freed, but its own record is still live
    // for the handler.
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    // The framework forgets the handle of its object as the record goes.
    if (hwnd->object && windowFreedHook())
        windowFreedHook()(hwnd);

    // From here on IsWindow answers FALSE for this handle.
    liveWindows().erase(hwnd);
    childLists().erase(hwnd);
    if (hwnd->parent) {
        auto& siblings = childLists()[hwnd->parent];
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    widgetIndex().erase(hwnd->widget);
    if (auto* layer = dynamic_cast<platform::LayerWidget*>(hwnd->widget))
        layer->detach();
    // When the parent is being destroyed too, this widget goes with the parent's widget through Qt
    // ownership, so it needs no deletion of its own. Deletion is deferred because the call may
    // come from inside one of the widget's own events. A widget that a control brought along
    // (ownWidget false) is left to that control.
    if (hwnd->ownWidget && hwnd->widget && !(hwnd->parent && hwnd->parent->destroying)) {
        hwnd->widget->hide();
        hwnd->widget->deleteLater();
    }
    delete hwnd;
}

} // namespace

namespace platform {

void SetWindowFreedHook(WindowFreedHook hook)
{
    windowFreedHook() = hook;
}

HWND WindowFromWidget(const QWidget* widget)
{
    const auto it = widgetIndex().find(widget);
    return it == widgetIndex().end() ? nullptr : it->second;
}

HWND WindowAtOrAbove(const QWidget* widget)
{
    // Climbs from inner widgets that have no record, so focus inside a compound control resolves
    // to the control's window.
    for (; widget; widget = widget->parentWidget()) {
        if (HWND hwnd = WindowFromWidget(widget))
            return hwnd;
    }
    return nullptr;
}

std::vector<HWND> ChildWindows(HWND hwnd)
{
    // Returns a copy, so callers can loop over it while windows are created or destroyed.
    const auto it = childLists().find(hwnd);
    return it == childLists().end() ? std::vector<HWND> {} : it->second;
}

HWND AttachForeignWidget(QWidget* widget, HWND parent, int id, DWORD style)
{
    auto* hwnd = new HWND__;
    hwnd->widget = widget;
    hwnd->ownWidget = false;
    hwnd->parent = parent;
    hwnd->style = style | WS_CHILD;
    hwnd->id = id;
    hwnd->classProc = DefWindowProcW;
    hwnd->wndProc = DefWindowProcW;
    registerWindow(hwnd);
    if (parent && parent->widget && widget->parentWidget() != parent->widget)
        widget->setParent(parent->widget);
    // Must follow setParent, which hides the widget it moves.
    widget->setVisible((style & WS_VISIBLE) != 0);
    return hwnd;
}

} // namespace platform

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, int id)
{
    // An unknown class fails here, before anything has been allocated.
    const WNDPROC proc = platform::ClassProcedure(className);
    if (!proc)
        return nullptr;
    platform::InstallMessagePump();
    auto* hwnd = new HWND__;
    hwnd->className = className;
    hwnd->classStyle = platform::ClassStyle(className);
    hwnd->classProc = proc;
    hwnd->wndProc = proc;
    hwnd->style = style;
    hwnd->exStyle = exStyle;
    hwnd->id = (style & WS_CHILD) ? id : 0;
    hwnd->text = windowName ? windowName : L"";
    if (style & WS_CHILD)
        hwnd->parent = parent;
    else
        hwnd->owner = parent;

    auto* widget = new platform::LayerWidget(hwnd, (style & WS_CHILD) && parent ? parent->widget : nullptr);
    hwnd->widget = widget;
    // Negative sizes become 0: a width of -5 gives 0.
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    if (!(style & WS_CHILD))
        widget->configureTopLevel();
    if ((style & WS_CHILD) && (style & WS_DISABLED))
        widget->setEnabled(false);
    // The widget must be set by now, since it is the key of the widget index.
    registerWindow(hwnd);

    SendMessageW(hwnd, WM_CREATE, 0, 0);
    // A child appears only after WM_CREATE has been handled. A top-level window is not shown here,
    // even with WS_VISIBLE.
    if ((style & WS_VISIBLE) && (style & WS_CHILD))
        widget->show();
    return hwnd;
}

BOOL IsWindow(HWND hwnd)
{
    // Looks up the pointer value without dereferencing it, so a handle already freed can be
    // passed.
    return hwnd && liveWindows().count(hwnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd) || hwnd->destroying)
        return FALSE;
    if (hwnd->widget && !(hwnd->style & WS_CHILD))
        hwnd->widget->hide();
    sendDestroy(hwnd);
    // A WM_DESTROY handler may have destroyed the parent, which frees this record as well.
    if (IsWindow(hwnd))
        freeWindow(hwnd);
    return TRUE;
}
