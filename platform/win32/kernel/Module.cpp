/*
 * Gives out the cursors of modules that exist as table entries. standIns() holds the definitions
 * by lower-case file name, and loadedModules() owns the counted instances whose addresses serve as
 * handles. LoadLibraryW builds an instance from a definition, LoadCursorW looks ordinals up in
 * that instance, and FreeLibrary destroys it when its count reaches zero.
 */
#include "platform/win32/kernel/Module.h"

#include "platform/win32/gdi/Gdi.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <vector>

// The address of this record is the module handle. It owns its cursors, so an HCURSOR taken from
// it dangles once the record is destroyed.
struct HINSTANCE__ {
    std::wstring fileName;
    int loadCount = 0;
    std::map<UINT, std::unique_ptr<HICON__>> cursors;
};

namespace {

constexpr const wchar_t* kWindowsDirectory = L"C:\\Windows";

// Module file names in one spelling: lower case.
std::wstring normalized(std::wstring name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return name;
}

// Filled on first use. The built-in key is spelled in lower case because lookups use normalized
// names.
std::map<std::wstring, platform::StandInModule>& standIns()
{
    static std::map<std::wstring, platform::StandInModule> modules = [] {
        std::map<std::wstring, platform::StandInModule> initial;
        // The system help program's hand cursor is the desktop's pointing hand.
        initial[L"winhlp32.exe"] = platform::StandInModule { { { 106u, Qt::PointingHandCursor } } };
        return initial;
    }();
    return modules;
}

// The unique_ptr keeps a record at its address when the vector grows or shrinks, so handles
// already given out stay valid.
std::vector<std::unique_ptr<HINSTANCE__>>& loadedModules()
{
    static std::vector<std::unique_ptr<HINSTANCE__>> modules;
    return modules;
}

// The file name of a path inside the Windows directory, or an empty string for any other path.
std::wstring nameInWindowsDirectory(LPCWSTR path)
{
    std::wstring p = normalized(path);
    std::replace(p.begin(), p.end(), L'/', L'\\');
    // The trailing backslash keeps a sibling such as C:\Windows2 from matching.
    // C:/Windows/WinHlp32.exe yields winhlp32.exe; a path with a further folder yields an empty
    // name.
    const std::wstring directory = normalized(kWindowsDirectory) + L'\\';
    if (p.size() <= directory.size() || p.compare(0, directory.size(), directory) != 0)
        return {};
    std::wstring name = p.substr(directory.size());
    return name.find(L'\\') == std::wstring::npos ? name : std::wstring();
}

} // namespace

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    const std::wstring directory = kWindowsDirectory;
    const auto length = static_cast<UINT>(directory.size());
    // The directory has 10 characters: a size of 10 copies nothing and returns 11, a size of 11
    // copies the text and returns 10.
    if (!buffer || size <= length)
        return length + 1;
    std::copy(directory.begin(), directory.end(), buffer);
    buffer[length] = 0;
    return length;
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName)
        return nullptr;
    const std::wstring name = nameInWindowsDirectory(fileName);
    if (name.empty())
        return nullptr;
    for (const auto& module : loadedModules()) {
        if (module->fileName == name) {
            ++module->loadCount;
            return module.get();
        }
    }
    const auto standIn = standIns().find(name);
    if (standIn == standIns().end())
        return nullptr;
    auto module = std::make_unique<HINSTANCE__>();
    module->fileName = name;
    module->loadCount = 1;
    for (const auto& [id, shape] : standIn->second.cursors) {
        auto cursor = std::make_unique<HICON__>();
        cursor->isCursor = true;
        cursor->shape = shape;
        cursor->shared = true;
        module->cursors[id] = std::move(cursor);
    }
    loadedModules().push_back(std::move(module));
    return loadedModules().back().get();
}

BOOL FreeLibrary(HMODULE module)
{
    auto& modules = loadedModules();
    const auto it = std::find_if(modules.begin(), modules.end(), [module](const auto& m) { return m.get() == module; });
    if (it == modules.end())
        return FALSE;
    if (--(*it)->loadCount == 0)
        modules.erase(it);
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name)
{
    // Only the stand-in modules' cursors, by ordinal; the system's own cursors are not asked for.
    if (!module || !name || !IS_INTRESOURCE(name))
        return nullptr;
    // The handle is compared with the live records before it is dereferenced, so an unknown one
    // gives nullptr.
    const auto& modules = loadedModules();
    if (std::none_of(modules.begin(), modules.end(), [module](const auto& m) { return m.get() == module; }))
        return nullptr;
    const auto it = module->cursors.find(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    return it == module->cursors.end() ? nullptr : it->second.get();
}

namespace platform {

void InstallStandInModule(const std::wstring& fileName, StandInModule module)
{
    // Modules already loaded keep the cursors they were built with; the new set takes effect at
    // the first load after their last FreeLibrary.
    standIns()[normalized(fileName)] = std::move(module);
}

void RemoveStandInModule(const std::wstring& fileName)
{
    standIns().erase(normalized(fileName));
}

} // namespace platform
