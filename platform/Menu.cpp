/*
 * Keeps a system menu per window as a plain list of items and shows it through a temporary QMenu.
 * GetSystemMenu creates the list on first use, in a static map that owns it, and AppendMenuW then
 * extends it. TrackSystemMenu fetches the list the same way, turns it into actions and sends the
 * chosen id to the window's procedure.
 */
#include "platform/Menu.h"

#include "platform/Window.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <memory>
#include <unordered_map>

namespace {

// Grey states are taken from the window's styles at this moment; a later style change shows only
// after a revert. Clearing first also drops items that were appended.
void addStandardItems(HMENU menu, HWND hwnd)
{
    menu->items.clear();
    const bool sizable = (hwnd->style & WS_THICKFRAME) != 0;
    menu->items.push_back({ MF_STRING | MF_GRAYED, SC_RESTORE, L"&Restore" });
    menu->items.push_back({ MF_STRING, SC_MOVE, L"&Move" });
    menu->items.push_back({ sizable ? MF_STRING : MF_STRING | MF_GRAYED, SC_SIZE, L"&Size" });
    menu->items.push_back({ (hwnd->style & WS_MINIMIZEBOX) ? MF_STRING : MF_STRING | MF_GRAYED, SC_MINIMIZE, L"Mi&nimize" });
    menu->items.push_back({ (hwnd->style & WS_MAXIMIZEBOX) ? MF_STRING : MF_STRING | MF_GRAYED, SC_MAXIMIZE, L"Ma&ximize" });
    menu->items.push_back({ MF_SEPARATOR, 0, L"" });
    menu->items.push_back({ MF_STRING, SC_CLOSE, L"&Close\tAlt+F4" });
}

std::unordered_map<HWND, std::unique_ptr<HMENU__>>& systemMenus()
{
    static std::unordered_map<HWND, std::unique_ptr<HMENU__>> menus;
    return menus;
}

} // namespace

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text)
{
    if (!menu)
        return FALSE;
    // A separator loses its id and text, and a null text becomes an empty string.
    menu->items.push_back({ flags, (flags & MF_SEPARATOR) ? 0 : id, text && !(flags & MF_SEPARATOR) ? text : L"" });
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!IsWindow(hwnd) || !(hwnd->style & WS_SYSMENU))
        return nullptr;
    auto& menus = systemMenus();
    // Frees the menus of windows that no longer exist, which ends the validity of their handles.
    for (auto it = menus.begin(); it != menus.end();) {
        if (!IsWindow(it->first))
            it = menus.erase(it);
        else
            ++it;
    }
    auto& slot = menus[hwnd];
    // Without revert, an existing list is returned with its appended items.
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

void TrackSystemMenu(HWND hwnd, POINT screen)
{
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu || !hwnd->widget)
        return;
    QMenu popup(hwnd->widget);
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) {
            popup.addSeparator();
            continue;
        }
        // Windows marks the mnemonic with '&' and the accelerator after a tab, as Qt does.
        QAction* action = popup.addAction(QString::fromStdWString(item.text));
        action->setEnabled(!(item.flags & MF_GRAYED));
        // exec returns only the action, so the command id travels in its data.
        action->setData(QVariant::fromValue<qulonglong>(item.id));
    }
    QAction* chosen = popup.exec(QPoint(screen.x, screen.y));
    // The choice is null when the popup is dismissed. The window is checked again because exec
    // runs its own event loop.
    if (chosen && IsWindow(hwnd))
        SendMessageW(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen->data().toULongLong()), MAKELPARAM(screen.x, screen.y));
}

} // namespace platform

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    // One wrapper per handle, so repeated calls return the same pointer. The wrapper does not own
    // the menu.
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> wrappers;
    auto& slot = wrappers[menu];
    if (!slot)
        slot = std::make_unique<CMenu>();
    slot->m_hMenu = menu;
    return slot.get();
}
