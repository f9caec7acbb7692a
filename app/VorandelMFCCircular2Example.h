#pragma once

// The application: its whole life is one modal run of the gauge panel.

#include "platform/mfc/WinApp.h"

class CVorandelMFCCircular2ExampleApp : public CWinAppEx {
public:
    CVorandelMFCCircular2ExampleApp();
    ~CVorandelMFCCircular2ExampleApp() override = default;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CVorandelMFCCircular2ExampleApp theApp;
