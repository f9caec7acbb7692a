#pragma once

// Modules of the layer's system directory and the resources they hold.
//
// The Windows directory of the layer is a name, not a folder on disk: the modules in it are stand-ins
// that the layer provides. "winhlp32.exe" is there, and its cursor 106 is the desktop's pointing-hand
// cursor, as the system help program's hand cursor is on Windows. A library that is not a stand-in
// does not load.

#include "platform/win32/Types.h"

#include <Qt>

#include <map>
#include <string>

constexpr UINT MAX_PATH = 260;

// Copies the Windows directory and its terminator into `buffer` of `size` characters. Returns the
// length without the terminator, or the size needed with it when `buffer` is too small.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// Loads a module by path (case-insensitive, with '\' or '/' between the parts); nullptr when there
// is no such module. Each load counts; the module goes with the last FreeLibrary.
HMODULE LoadLibraryW(LPCWSTR fileName);
BOOL FreeLibrary(HMODULE module);
// A cursor resource of a module, by ordinal; nullptr when it has none. The cursor is the module's and
// goes with it: keep a CopyIcon to use it longer.
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);

namespace platform {

// A stand-in module: its cursor resources by ordinal, each one of the desktop's cursors.
struct StandInModule {
    std::map<UINT, Qt::CursorShape> cursors;
};

// Puts a stand-in module into the Windows directory under `fileName`, replacing any of that name.
void InstallStandInModule(const std::wstring& fileName, StandInModule module);
// Takes a stand-in module out of the Windows directory; modules already loaded stay until freed.
void RemoveStandInModule(const std::wstring& fileName);

} // namespace platform
