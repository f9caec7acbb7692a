#pragma once

// A read-only view of the registry's classes root, made from the desktop's own associations.
//
// The desktop view knows two kinds of key, as the Windows classes root does:
//   ".ext"                         default value: the id of the desktop's default application for the
//                                  extension's type, such as "firefox-esr.desktop";
//   "<id>\shell\open\command"      default value: that application's command line, the program and
//                                  its arguments quoted by the rules that WinExec splits by, with the
//                                  place of the file marked by "%1" in double quotes.
// "<id>", "<id>\shell" and "<id>\shell\open" exist too, without values. Key names are compared as the
// desktop spells them.

#include "platform/win32/Types.h"
#include "platform/win32/WinError.h"

#include <memory>
#include <optional>
#include <string>

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x00020019;

extern const HKEY HKEY_CLASSES_ROOT;

// Opens `subKey` of an open key or of HKEY_CLASSES_ROOT. The view is read-only: asking for any right
// beyond KEY_READ gives ERROR_ACCESS_DENIED. A key that does not exist gives ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
// Reads the default value of `key`, or of its `subKey` when one is named, into `data`, whose size in
// bytes is `*dataBytes`; sets `*dataBytes` to the size of the value with its terminator. A value that
// does not fit gives ERROR_MORE_DATA, a key without a default value ERROR_FILE_NOT_FOUND.
LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, LONG* dataBytes);
LONG RegCloseKey(HKEY key);

namespace platform {

// Where the registry functions look. Paths are full key paths under the classes root, with '\'
// between the parts and no leading '\'.
class RegistryView {
public:
    virtual ~RegistryView() = default;
    virtual bool hasKey(const std::wstring& path) const = 0;
    // The key's default value; nothing for a key without one or a key that does not exist.
    virtual std::optional<std::wstring> defaultValue(const std::wstring& path) const = 0;
};

// The view made from the desktop's application associations (GIO).
std::unique_ptr<RegistryView> MakeDesktopRegistryView();
// Replaces the view (for tests); nullptr restores the desktop's.
void SetRegistryView(std::unique_ptr<RegistryView> view);
// The number of keys opened and not yet closed.
int OpenRegistryKeyCount();

} // namespace platform
