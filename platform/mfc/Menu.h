#pragma once

// CMenu, the framework's object for a menu handle.

#include "platform/win32/Types.h"
#include "platform/win32/user/MenuManager.h"

class CMenu {
public:
    HMENU m_hMenu = nullptr;
    // The framework's temporary object for a menu handle; it lives as long as the menu.
    static CMenu* FromHandle(HMENU menu);
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) { return AppendMenuW(m_hMenu, flags, id, text); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
};
