#include "platform/mfc/Menu.h"

#include <memory>
#include <unordered_map>

namespace {

std::unordered_map<HMENU, std::unique_ptr<CMenu>>& menuObjects()
{
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> objects;
    return objects;
}

} // namespace

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    auto& objects = menuObjects();
    // The objects of menus that have gone are dropped as new ones are made.
    for (auto it = objects.begin(); it != objects.end();) {
        if (!IsMenu(it->first))
            it = objects.erase(it);
        else
            ++it;
    }
    auto& slot = objects[menu];
    if (!slot)
        slot = std::make_unique<CMenu>();
    slot->m_hMenu = menu;
    return slot.get();
}
