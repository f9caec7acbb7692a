// The registry view of the desktop's application associations. GIO is used here, so this file
// includes no Qt header (Qt's keywords clash with GLib's declarations).

#include "platform/win32/registry/Registry.h"


#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/shell/DesktopExec.h"
#include "platform/win32/shell/Gio.h"
#include "platform/win32/shell/Shell.h"


#include <algorithm>
#include <cwctype>
#include <unordered_set>
#include <vector>

// An open key is nothing but its full path under the classes root. It holds no desktop object, so
// a query on it asks the view afresh.
struct HKEY__ {
    std::wstring path;
};

// The predefined root is a handle value that is no record of the view.
const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000000)));

namespace {

// The view set by SetRegistryView, or null while the desktop's own is in force. A function-local
// static is built on first use, so it is ready even for a call made during static initialization.
std::unique_ptr<platform::RegistryView>& replacementView()
{
    static std::unique_ptr<platform::RegistryView> view;
    return view;
}

// The replacement is tested on every call, so a swap takes effect at once, even for keys already
// open, as they hold only a path. The desktop view is made on the first call that finds no
// replacement and is then kept.
const platform::RegistryView& currentView()
{
    if (replacementView())
        return *replacementView();
    static const std::unique_ptr<platform::RegistryView> desktop = platform::MakeDesktopRegistryView();
    return *desktop;
}

// The handles that RegOpenKeyExW gave out and that are not yet closed. Membership makes a handle
// valid, so a stale or foreign one is refused without reading through it.
std::unordered_set<HKEY>& openKeys()
{
    static std::unordered_set<HKEY> keys;
    return keys;
}

// The full path of a key, or nothing for a handle that is neither the root nor an open key.
bool pathOf(HKEY key, std::wstring* path)
{
    // The root is a bare number cast to a handle, so it must be recognised before anything reads
    // through the pointer.
    if (key == HKEY_CLASSES_ROOT) {
        path->clear();
        return true;
    }
    if (!openKeys().count(key))
        return false;
    *path = key->path;
    return true;
}

std::wstring joined(const std::wstring& base, LPCWSTR subKey)
{
    std::wstring sub = subKey ? subKey : L"";
    while (!sub.empty() && sub.front() == L'\\')
        sub.erase(sub.begin());
    while (!sub.empty() && sub.back() == L'\\')
        sub.pop_back();
    if (base.empty())
        return sub;
    return sub.empty() ? base : base + L'\\' + sub;
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The result has at least one part, since an empty path gives one empty string. For the last part
// end is npos, and substr cuts the overlong count at the end of the string.
std::vector<std::wstring> partsOf(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(L'\\', start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

// The content type that files with an extension have. Web pages are named outright, so that the
// answer does not hang on the shared MIME database being on the data path.
std::string contentTypeForExtension(const std::wstring& extension)
{
    const std::string ext = platform::ToUtf8(extension);
    if (g_ascii_strcasecmp(ext.c_str(), ".htm") == 0 || g_ascii_strcasecmp(ext.c_str(), ".html") == 0)
        return "text/html";
    if (!platform::gio::Load())
        return {};
    gboolean uncertain = FALSE;
    const std::string name = "file" + ext;
    // No file contents are passed, so GIO judges by the made-up name alone, such as file.txt for
    // .txt. An uncertain guess counts as no type, and the extension then has no key in the view.
    char* guessed = GIO_FUNCTION(g_content_type_guess)(name.c_str(), nullptr, 0, &uncertain);
    std::string type = guessed && !uncertain ? guessed : "";
    g_free(guessed);
    return type;
}

// The terminal emulator that a program asking for a terminal runs in, or nothing when there is none.
std::string terminalEmulator()
{
    // The order is the preference. The bare name is enough to return, as WinExec searches the PATH
    // when it starts a program.
    for (const char* terminal : { "x-terminal-emulator", "xterm" }) {
        if (char* path = g_find_program_in_path(terminal)) {
            g_free(path);
            return terminal;
        }
    }
    return {};
}

// A desktop entry's command line, for the registry's "shell\\open\\command" value.
std::wstring commandLineFromExec(GDesktopAppInfo* app)
{
    // The plain cast replaces GLib's G_APP_INFO macro, whose type check would call a GIO function
    // directly instead of through the loader.
    const char* exec = GIO_FUNCTION(g_app_info_get_commandline)(reinterpret_cast<GAppInfo*>(app));
    if (!exec)
        return {};
    platform::DesktopEntryFields fields;
    if (const char* name = GIO_FUNCTION(g_app_info_get_name)(reinterpret_cast<GAppInfo*>(app)))
        fields.name = name;
    if (const char* file = GIO_FUNCTION(g_desktop_app_info_get_filename)(app))
        fields.file = file;
    // Unlike the name and the file name above, which belong to the entry, this string is a copy
    // and must be freed.
    if (char* icon = GIO_FUNCTION(g_desktop_app_info_get_string)(app, "Icon")) {
        fields.icon = icon;
        g_free(icon);
    }
    fields.wantsTerminal = GIO_FUNCTION(g_desktop_app_info_get_boolean)(app, G_KEY_FILE_DESKTOP_KEY_TERMINAL);
    if (fields.wantsTerminal)
        fields.terminal = terminalEmulator();
    return platform::FromUtf8(platform::CommandLineFromExec(exec, fields));
}

// Asks GIO on each call and keeps no state. Both questions split the path first and then sort it
// into an extension key or an application key; a first part that begins with a dot is never taken
// for an application.
class DesktopRegistryView final : public platform::RegistryView {
public:
    bool hasKey(const std::wstring& path) const override
    {
        const std::vector<std::wstring> parts = partsOf(path);
        if (isExtension(parts))
            return !defaultApplication(parts[0]).empty();
        if (!isApplicationKey(parts))
            return false;
        GDesktopAppInfo* app = application(parts[0]);
        if (!app)
            return false;
        g_object_unref(app);
        return true;
    }

    std::optional<std::wstring> defaultValue(const std::wstring& path) const override
    {
        const std::vector<std::wstring> parts = partsOf(path);
        if (isExtension(parts)) {
            std::wstring id = defaultApplication(parts[0]);
            return id.empty() ? std::nullopt : std::optional<std::wstring>(id);
        }
        if (!isApplicationKey(parts) || parts.size() != 4)
            return std::nullopt;
        GDesktopAppInfo* app = application(parts[0]);
        if (!app)
            return std::nullopt;
        std::wstring command = commandLineFromExec(app);
        g_object_unref(app);
        // An entry whose command line cannot be made still has its key: hasKey says yes while the
        // value is absent.
        return command.empty() ? std::nullopt : std::optional<std::wstring>(command);
    }

private:
    static bool isExtension(const std::vector<std::wstring>& parts)
    {
        return parts.size() == 1 && parts[0].size() > 1 && parts[0][0] == L'.';
    }

    // "<id>", "<id>\shell", "<id>\shell\open" or "<id>\shell\open\command".
    static bool isApplicationKey(const std::vector<std::wstring>& parts)
    {
        static const wchar_t* const kTail[] = { L"shell", L"open", L"command" };
        if (parts.empty() || parts.size() > 4 || parts[0].empty() || parts[0][0] == L'.')
            return false;
        // In app.desktop\Shell\Open, Shell is checked against shell and Open against open. A
        // shorter path passes too, as the loop ends with its parts.
        for (size_t i = 1; i < parts.size(); ++i) {
            if (!equalsNoCase(parts[i], kTail[i - 1]))
                return false;
        }
        return true;
    }

    // Returns a new reference that the caller must release, or null when GIO is absent or has no
    // entry for this id.
    static GDesktopAppInfo* application(const std::wstring& id)
    {
        if (!platform::gio::Load())
            return nullptr;
        // cppcheck reads the call through the loader as returning an integer or its argument; it
        // returns a new entry.
        // cppcheck-suppress [returnDanglingLifetime, CastIntegerToAddressAtReturn]
        return GIO_FUNCTION(g_desktop_app_info_new)(platform::ToUtf8(id).c_str());
    }

    static std::wstring defaultApplication(const std::wstring& extension)
    {
        const std::string type = contentTypeForExtension(extension);
        // The type of .htm and .html is known without GIO, so having a type does not mean that the
        // library is loaded.
        if (type.empty() || !platform::gio::Load())
            return {};
        GAppInfo* app = GIO_FUNCTION(g_app_info_get_default_for_type)(type.c_str(), FALSE);
        if (!app)
            return {};
        const char* id = GIO_FUNCTION(g_app_info_get_id)(app);
        // The id belongs to the application object, so it is converted before the object is
        // released.
        std::wstring result = id ? platform::FromUtf8(id) : std::wstring();
        g_object_unref(app);
        return result;
    }
};

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_HANDLE;
    *result = nullptr;
    std::wstring base;
    if (!pathOf(key, &base))
        return ERROR_INVALID_HANDLE;
    // A read-only view grants reading and nothing more.
    if (access & ~KEY_READ)
        return ERROR_ACCESS_DENIED;
    const std::wstring path = joined(base, subKey);
    // An empty path is the root itself, which exists only as a starting point and cannot be opened
    // again.
    if (path.empty() || !currentView().hasKey(path))
        return ERROR_FILE_NOT_FOUND;
    // The record lives until RegCloseKey takes it out of the set and deletes it.
    auto* opened = new HKEY__ { path };
    openKeys().insert(opened);
    *result = opened;
    return ERROR_SUCCESS;
}

LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, LONG* dataBytes)
{
    std::wstring base;
    if (!pathOf(key, &base))
        return ERROR_INVALID_HANDLE;
    const std::wstring path = joined(base, subKey);
    if (path.empty() || !currentView().hasKey(path))
        return ERROR_FILE_NOT_FOUND;
    const std::optional<std::wstring> value = currentView().defaultValue(path);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // The size is in bytes and counts the terminator: a value of 11 characters needs 12 *
    // sizeof(WCHAR).
    const auto needed = static_cast<LONG>((value->size() + 1) * sizeof(WCHAR));
    if (!data) {
        if (dataBytes)
            *dataBytes = needed;
        return ERROR_SUCCESS;
    }
    if (!dataBytes)
        return ERROR_INVALID_HANDLE;
    // The offered size is saved before the needed one overwrites it. A caller with too small a
    // buffer thus learns the size for its next try, and data is left untouched.
    const LONG offered = *dataBytes;
    *dataBytes = needed;
    if (offered < needed)
        return ERROR_MORE_DATA;
    std::copy(value->begin(), value->end(), data);
    data[value->size()] = 0;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    // Erasing compares the pointer alone, so a second close of the same handle is refused before
    // it could reach the delete.
    if (!openKeys().erase(key))
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

namespace platform {

std::unique_ptr<RegistryView> MakeDesktopRegistryView()
{
    return std::make_unique<DesktopRegistryView>();
}

void SetRegistryView(std::unique_ptr<RegistryView> view)
{
    replacementView() = std::move(view);
}

int OpenRegistryKeyCount()
{
    return static_cast<int>(openKeys().size());
}

} // namespace platform
