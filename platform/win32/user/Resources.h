#pragma once

// The program's resources, compiled in: dialog templates, the string table, icon groups and raw
// resources (such as a dialog's control-initialisation data). The program registers them once at
// start; the framework finds them by id.

#include "platform/win32/Types.h"
#include "platform/win32/user/DialogTemplate.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

constexpr UINT RT_DLGINIT = 240;
constexpr UINT RT_MANIFEST = 24;
constexpr UINT RT_VERSION = 16;

struct IconImage {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::span<const uint8_t> data;   // a PNG, or a device-independent bitmap with its mask
};

namespace platform {

class ResourceModule {
public:
    void addDialog(UINT id, const DialogTemplate* dialog) { m_dialogs[id] = dialog; }
    void addString(UINT id, std::wstring text) { m_strings[id] = std::move(text); }
    void addIconGroup(UINT id, std::vector<IconImage> images) { m_icons[id] = std::move(images); }
    void addData(UINT type, UINT id, std::span<const uint8_t> bytes) { m_data[{ type, id }] = bytes; }
    void removeString(UINT id) { m_strings.erase(id); }

    const DialogTemplate* dialog(UINT id) const;
    const std::wstring* string(UINT id) const;
    const std::vector<IconImage>* iconGroup(UINT id) const;
    // An empty span when there is no such resource.
    std::span<const uint8_t> data(UINT type, UINT id) const;

private:
    std::map<UINT, const DialogTemplate*> m_dialogs;
    std::map<UINT, std::wstring> m_strings;
    std::map<UINT, std::vector<IconImage>> m_icons;
    std::map<std::pair<UINT, UINT>, std::span<const uint8_t>> m_data;
};

// The application's resource module.
ResourceModule& Resources();

} // namespace platform

// Loads an icon group as one icon of all its images; nullptr when there is none. Icons from
// resources are shared and never destroyed.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
