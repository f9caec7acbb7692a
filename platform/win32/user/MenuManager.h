#pragma once

// Menus, kept to the window's system menu: the layer keeps each window's menu itself, since the
// window manager owns the real one on this desktop, and pops it up on request.

#include "platform/win32/Types.h"

#include <string>
#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

struct HMENU__ {
    struct Item {
        UINT flags = 0;
        UINT_PTR id = 0;
        std::wstring text;
    };
    std::vector<Item> items;
};

// True for a menu that the layer keeps (a window's system menu).
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
int GetMenuItemCount(HMENU menu);
// The command id of the item at `position`; 0 for a separator, -1 (as a UINT) past the end.
UINT GetMenuItemID(HMENU menu, int position);
// The item's text with its '&' mnemonic marks, by position or command (MF_BYPOSITION/MF_BYCOMMAND).
// Returns the number of characters copied, 0 when there is no such item.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int bufferMax, UINT flags);
// The item's flags (MF_SEPARATOR, MF_GRAYED, ...), or -1 (as a UINT) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The window's system menu, made with the standard window commands on first use; with `revert`
// TRUE it is set back to those. Null for a window without WS_SYSMENU.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

namespace platform {
// Pops up the window's system menu at a screen position and sends the chosen item as WM_SYSCOMMAND.
// Does nothing for a disabled window, which takes no input. Opened from the keyboard, the menu
// opens with its first item selected, as a keyboard user (and a screen reader) expects.
void TrackSystemMenu(HWND hwnd, POINT screen, bool fromKeyboard = false);
}
