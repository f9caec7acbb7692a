#include "platform/win32/user/MenuManager.h"

#include "platform/win32/user/KeyboardMove.h"
#include "platform/win32/user/Window.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {

// The standard window commands. A window offers only what it can do, as Windows trims the menu of
// a dialog frame: restoring, minimising and maximising need a minimise or maximise box, sizing
// needs a sizing border. Moving and closing are always there.
void addStandardItems(HMENU menu, HWND hwnd)
{
    menu->items.clear();
    const bool boxes = (hwnd->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    const UINT restore = hwnd->widget && (hwnd->widget->isMinimized() || hwnd->widget->isMaximized()) ? MF_STRING : MF_GRAYED;
    if (boxes)
        menu->items.push_back({ restore, SC_RESTORE, L"&Restore" });
    // Where the platform does not let a program move its windows, Move is greyed, as Windows greys
    // what a window cannot do.
    const UINT move = platform::PlatformMovesWindows(QGuiApplication::platformName()) ? MF_STRING : MF_GRAYED;
    menu->items.push_back({ move, SC_MOVE, L"&Move" });
    if (hwnd->style & WS_THICKFRAME)
        menu->items.push_back({ MF_STRING, SC_SIZE, L"&Size" });
    if (boxes) {
        menu->items.push_back({ (hwnd->style & WS_MINIMIZEBOX) ? MF_STRING : MF_GRAYED, SC_MINIMIZE, L"Mi&nimize" });
        menu->items.push_back({ (hwnd->style & WS_MAXIMIZEBOX) ? MF_STRING : MF_GRAYED, SC_MAXIMIZE, L"Ma&ximize" });
        menu->items.push_back({ MF_SEPARATOR, 0, L"" });
    }
    menu->items.push_back({ MF_STRING, SC_CLOSE, L"&Close\tAlt+F4" });
}

std::unordered_map<HWND, std::unique_ptr<HMENU__>>& systemMenus()
{
    static std::unordered_map<HWND, std::unique_ptr<HMENU__>> menus;
    return menus;
}

const HMENU__::Item* findItem(HMENU menu, UINT item, UINT flags)
{
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < menu->items.size() ? &menu->items[item] : nullptr;
    const auto it = std::find_if(menu->items.begin(), menu->items.end(), [item](const HMENU__::Item& each) {
        return !(each.flags & MF_SEPARATOR) && each.id == item;
    });
    return it == menu->items.end() ? nullptr : &*it;
}

// Whether the last input that a menu took was a key (rather than a click).
class LastInput final : public QObject {
public:
    bool byKey = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            byKey = true;
        else if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)
            byKey = false;
        return false;
    }
};

} // namespace

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text)
{
    if (!menu)
        return FALSE;
    const bool separator = (flags & MF_SEPARATOR) != 0;
    menu->items.push_back({ flags, separator ? 0 : id, text && !separator ? text : L"" });
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return static_cast<UINT>(-1);
    return static_cast<UINT>(menu->items[static_cast<size_t>(position)].id);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int bufferMax, UINT flags)
{
    const HMENU__::Item* found = findItem(menu, item, flags);
    if (!found || !buffer || bufferMax <= 0)
        return 0;
    const int count = std::min<int>(static_cast<int>(found->text.size()), bufferMax - 1);
    std::copy_n(found->text.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const HMENU__::Item* found = findItem(menu, item, flags);
    return found ? found->flags : static_cast<UINT>(-1);
}

BOOL IsMenu(HMENU menu)
{
    if (!menu)
        return FALSE;
    for (const auto& [hwnd, each] : systemMenus()) {
        if (each.get() == menu)
            return TRUE;
    }
    return FALSE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!IsWindow(hwnd) || !(hwnd->style & WS_SYSMENU))
        return nullptr;
    auto& menus = systemMenus();
    // Menus of windows that have gone are freed here. A record at the address of a window that
    // has gone is a new window: its record does not point at the menu kept under that address.
    for (auto it = menus.begin(); it != menus.end();) {
        if (!IsWindow(it->first) || (it->first == hwnd && hwnd->systemMenu != it->second.get())) {
            it = menus.erase(it);
        } else {
            ++it;
        }
    }
    auto& slot = menus[hwnd];
    if (!slot) {
        slot = std::make_unique<HMENU__>();
        addStandardItems(slot.get(), hwnd);
    } else if (revert) {
        addStandardItems(slot.get(), hwnd);
    }
    hwnd->systemMenu = slot.get();
    return slot.get();
}

namespace platform {

void TrackSystemMenu(HWND hwnd, POINT screen, bool fromKeyboard)
{
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu || !hwnd->widget || !IsWindowEnabled(hwnd))
        return;
    QMenu popup(hwnd->widget);
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) {
            popup.addSeparator();
            continue;
        }
        // Windows marks the mnemonic with '&' and the accelerator after a tab, as Qt does.
        QAction* action = popup.addAction(QString::fromStdWString(item.text));
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        action->setData(QVariant::fromValue<qulonglong>(item.id));
    }
    // The command tells how it was chosen: with the mouse, the pointer's place; with the keyboard,
    // 0, so that Move then follows the keys.
    LastInput last;
    popup.installEventFilter(&last);
    if (fromKeyboard) {
        const auto actions = popup.actions();
        const auto first = std::find_if(actions.begin(), actions.end(),
                                        [](const QAction* a) { return !a->isSeparator() && a->isEnabled(); });
        if (first != actions.end())
            popup.setActiveAction(*first);
    }
    QAction* chosen = popup.exec(QPoint(screen.x, screen.y));
    const LPARAM where = last.byKey ? 0 : MAKELPARAM(screen.x, screen.y);
    if (chosen && IsWindow(hwnd))
        SendMessageW(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen->data().toULongLong()), where);
}

} // namespace platform
