#include "hyperlink/LinkOpening.h"

#include "platform/mfc/WinApp.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/registry/Registry.h"
#include "platform/win32/shell/Shell.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Appends `text` to the command buffer; false, and the attempt is over, when the result would not fit.
bool append(WCHAR (&buffer)[kCommandChars], LPCWSTR text)
{
    const size_t length = std::wcslen(buffer);
    const size_t added = std::wcslen(text);
    if (length + added + 1 > static_cast<size_t>(kCommandChars))
        return false;
    std::wmemcpy(buffer + length, text, added + 1);
    return true;
}

// Reads the default value of `subKey` under the classes root into `buffer`.
bool readClassesRootValue(LPCWSTR subKey, WCHAR (&buffer)[kCommandChars])
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    return ReadDefaultValue(key, buffer) == ERROR_SUCCESS;
}

// Ends the command where the target belongs: at the quoted placeholder's opening quote, else at the
// bare placeholder; whatever followed it goes.
void cutAtPlaceholder(WCHAR (&command)[kCommandChars])
{
    if (WCHAR* quoted = std::wcsstr(command, L"\"%1\"")) {
        *quoted = 0;
        return;
    }
    if (WCHAR* bare = std::wcsstr(command, L"%1"))
        *bare = 0;
}

} // namespace

UINT OpenTarget(LPCWSTR target)
{
    const auto shellCode = static_cast<UINT>(
        reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOW)));
    if (shellCode > 32)
        return shellCode;

    // The browser: the command that opens ".htm" files, with the target in place of the file.
    WCHAR command[kCommandChars] = {};
    if (!readClassesRootValue(L".htm", command))
        return shellCode;
    if (!append(command, L"\\shell\\open\\command"))
        return shellCode;
    if (!readClassesRootValue(command, command))
        return shellCode;
    cutAtPlaceholder(command);
    if (!append(command, L" ") || !append(command, target))
        return shellCode;

    // The 8-bit buffer is sized by the code page itself (a UTF-8 character takes up to four bytes).
    // A command that cannot be converted is not run, and the user hears of the shell's failure, as
    // for a command that could not be built.
    const int needed = WideCharToMultiByte(CP_THREAD_ACP, 0, command, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return shellCode;
    std::vector<char> narrow(static_cast<size_t>(needed));
    if (WideCharToMultiByte(CP_THREAD_ACP, 0, command, -1, narrow.data(), needed, nullptr, nullptr) == 0)
        return shellCode;
    return WinExec(narrow.data(), SW_SHOW);
}

LONG ReadDefaultValue(HKEY key, WCHAR (&out)[kCommandChars])
{
    WCHAR value[kValueChars];
    LONG size = sizeof(value);
    const LONG status = RegQueryValueW(key, nullptr, value, &size);
    if (status == ERROR_SUCCESS) {
        const size_t length = wcsnlen(value, kValueChars - 1);
        std::wmemcpy(out, value, length);
        out[length] = 0;
    }
    RegCloseKey(key);
    return status;
}

void ShowOpenError(int code)
{
    const wchar_t* reason = nullptr;
    switch (code) {
    case 0:
        reason = L"The operating system is out\nof memory or resources.";
        break;
    case ERROR_FILE_NOT_FOUND:
        reason = L"The specified file was not found.";
        break;
    case ERROR_PATH_NOT_FOUND:
        reason = L"The specified path was not found.";
        break;
    case SE_ERR_ACCESSDENIED:
        reason = L"The operating system denied\naccess to the specified file.";
        break;
    case SE_ERR_OOM:
        reason = L"There was not enough memory to complete the operation.";
        break;
    case ERROR_BAD_FORMAT:
        reason = L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        break;
    case SE_ERR_SHARE:
        reason = L"A sharing violation occurred. ";
        break;
    case SE_ERR_ASSOCINCOMPLETE:
        reason = L"The filename association is\nincomplete or invalid.";
        break;
    case SE_ERR_DDETIMEOUT:
        reason = L"The DDE transaction could not\nbe completed because the request timed out.";
        break;
    case SE_ERR_DDEFAIL:
        reason = L"The DDE transaction failed.";
        break;
    case SE_ERR_DDEBUSY:
        reason = L"The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
        break;
    case SE_ERR_NOASSOC:
        reason = L"There is no application associated\nwith the given filename extension.";
        break;
    case SE_ERR_DLLNOTFOUND:
        reason = L"The specified dynamic-link library was not found.";
        break;
    default:
        break;
    }
    std::wstring message = L"Unable to open hyperlink:\n\n";
    message += reason ? std::wstring(reason) : L"Unknown Error (" + std::to_wstring(code) + L") occurred.";
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION | MB_OK, 0);
}
