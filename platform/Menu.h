#pragma once

// Menus, kept to the window's system menu: the layer keeps each window's menu itself, since the
// window manager owns the real one on this desktop, and pops it up on request.

#include "platform/Types.h"

#include <string>
#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_SEPARATOR = 0x0800;

struct HMENU__ {
    struct Item {
        UINT flags = 0;
        UINT_PTR id = 0;
        std::wstring text;
    };
    std::vector<Item> items;
};

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
int GetMenuItemCount(HMENU menu);
// The window's system menu, made with the standard window commands on first use; with `revert`
// TRUE it is set back to those.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

namespace platform {
// Pops up the window's system menu at a screen position and sends the chosen item as WM_SYSCOMMAND.
void TrackSystemMenu(HWND hwnd, POINT screen);
}

class CMenu {
public:
    HMENU m_hMenu = nullptr;
    static CMenu* FromHandle(HMENU menu);
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) { return AppendMenuW(m_hMenu, flags, id, text); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
};
