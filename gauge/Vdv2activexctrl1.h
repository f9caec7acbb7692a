#pragma once

// The window wrapper of one gauge control, reached through its class id and dispatch alone.

#include "platform/mfc/Wnd.h"

class CVdv2activexctrl1 : public CWnd {
    DECLARE_DYNCREATE(CVdv2activexctrl1)

public:
    CVdv2activexctrl1() = default;
    ~CVdv2activexctrl1() override = default;

    // {3A9C1F52-6B0D-4E27-8C41-D5F2A7B90E63}
    static const CLSID& GetClsid();

    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;

    // Sets the needle with this instance name to `value` (dispatch member 5). Throws the framework's
    // OLE exceptions when the control fails the call.
    long SetNeedleValue(LPCWSTR needleName, double value);
};
