#pragma once

// The application object and the framework's entry point.

#include "platform/mfc/String.h"
#include "platform/mfc/Wnd.h"

#include <functional>

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Start-up; FALSE ends the application without entering a message loop.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The application's message loop, for applications whose start-up returns TRUE.
    virtual int Run();

    // Names the per-user settings key; nothing is stored under it by the framework itself.
    void SetRegistryKey(LPCWSTR company);
    HICON LoadIcon(UINT id) const;

    CWnd* m_pMainWnd = nullptr;
    // The application's name: the program file's name without its extension.
    LPCWSTR m_pszAppName = L"";
    LPCWSTR m_pszRegistryKey = nullptr;

    void OnHelp();

    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_appName;
    std::wstring m_registryKey;
    friend int AfxWinMain(int argc, char** argv);
};

class CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(resourceSmartUpdate) { }

protected:
    BOOL m_bResourceSmartUpdate;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
void AfxClearMainWnd();
void AfxEnableControlContainer();
// The framework's entry point: makes the Qt application, names the application, runs InitInstance.
int AfxWinMain(int argc, char** argv);
// The application's name from the running program's file, without its extension.
std::wstring AfxAppNameFromExecutable();

struct INITCOMMONCONTROLSEX {
    DWORD dwSize = 0;
    DWORD dwICC = 0;
};
constexpr DWORD ICC_WIN95_CLASSES = 0xFF;
// Registers the common controls' window classes (the tooltip's), as CToolTipCtrl also does.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// A modal message box with the application's name as its caption, owned by the main window.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);

namespace platform {

struct MessageBoxRequest {
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};
// Replaces the message box with a function (for tests); an empty function restores the real box.
void SetMessageBoxHandler(std::function<int(const MessageBoxRequest&)> handler);

} // namespace platform
