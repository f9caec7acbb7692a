#pragma once

// CDialog: a dialog made from a template resource and run modally in a nested event loop.

#include "platform/mfc/Wnd.h"
#include "platform/win32/user/DialogManager.h"
#include "platform/win32/user/DialogTemplate.h"

class QEventLoop;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT idTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the dialog, runs it until EndDialog and destroys it. Returns the result given to
    // EndDialog, or -1 when the dialog could not be created. Input to the owner is blocked meanwhile;
    // everything else, timers included, goes on being dispatched.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    BOOL PreTranslateMessage(MSG* msg) override;

    UINT m_nIDHelp = 0;

protected:
    // WM_INITDIALOG: the control container creates the template's controls first; a failure ends
    // the dialog with -1 before OnInitDialog runs.
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // Passes over the dialog's control-initialisation records; those for controls were used at creation.
    BOOL ExecuteDlgInit(UINT idTemplate);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    // Creates the window and the template's items, and runs WM_INITDIALOG. False on failure.
    bool CreateFromTemplate(const DialogTemplate& dialog, HWND owner);
    void FixTabOrder();

    const DialogTemplate* m_pTemplate = nullptr;
    QEventLoop* m_pLoop = nullptr;
    int m_nModalResult = -1;
    bool m_bEnded = false;
};
