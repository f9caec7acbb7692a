#include "app/VorandelMFCCircular2Example.h"

#include "panel/VorandelMFCCircular2ExampleDlg.h"

BEGIN_MESSAGE_MAP(CVorandelMFCCircular2ExampleApp, CWinAppEx)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CVorandelMFCCircular2ExampleApp::CVorandelMFCCircular2ExampleApp()
    : CWinAppEx(TRUE)
{
}

CVorandelMFCCircular2ExampleApp theApp;

BOOL CVorandelMFCCircular2ExampleApp::InitInstance()
{
    INITCOMMONCONTROLSEX initCtrls;
    initCtrls.dwSize = sizeof(initCtrls);
    initCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&initCtrls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();

    SetRegistryKey(L"Local AppWizard-Generated Applications");

    CVorandelMFCCircular2ExampleDlg dlg;
    // The framework forgets its main window as the panel goes, so this never outlives dlg.
    // cppcheck-suppress danglingLifetime
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The panel has closed: return FALSE so that the framework ends the application rather than
    // entering its own message loop.
    return FALSE;
}
