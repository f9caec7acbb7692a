/*
 * Looks up registered resources by id and builds icons from them. The lookups hand out pointers or
 * views into what was registered, not copies, and a missing id gives null or an empty span.
 * LoadIconW keeps each icon it builds, so later calls for that id return the same handle.
 */
#include "platform/win32/user/Resources.h"

#include "platform/IconFile.h"
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/Window.h"

#include <algorithm>
#include <memory>

namespace platform {

const DialogTemplate* ResourceModule::dialog(UINT id) const
{
    const auto it = m_dialogs.find(id);
    return it == m_dialogs.end() ? nullptr : it->second;
}

const std::wstring* ResourceModule::string(UINT id) const
{
    const auto it = m_strings.find(id);
    return it == m_strings.end() ? nullptr : &it->second;
}

const std::vector<IconImage>* ResourceModule::iconGroup(UINT id) const
{
    const auto it = m_icons.find(id);
    return it == m_icons.end() ? nullptr : &it->second;
}

std::span<const uint8_t> ResourceModule::data(UINT type, UINT id) const
{
    const auto it = m_data.find({ type, id });
    return it == m_data.end() ? std::span<const uint8_t> {} : it->second;
}

ResourceModule& Resources()
{
    static ResourceModule module;
    return module;
}

} // namespace platform

HICON LoadIconW(HINSTANCE, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    static std::map<UINT, std::unique_ptr<HICON__>> loaded;
    // An icon once built stays, so registering another group under its id later has no effect
    // here.
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second.get();
    const auto* group = platform::Resources().iconGroup(id);
    if (!group)
        return nullptr;
    auto icon = std::make_unique<HICON__>();
    // Makes DestroyIcon refuse the handle, since the map owns the icon.
    icon->shared = true;
    // Decoded size by size as they are asked for, beginning with the system's icon size.
    icon->icon = platform::IconFromGroup(*group, GetSystemMetrics(SM_CXICON));
    // A failure is not kept, so a later call tries the id again.
    if (icon->icon.isNull())
        return nullptr;
    return (loaded[id] = std::move(icon)).get();
}
