#pragma once

// The control container of a dialog: it creates the template's controls from their class ids, loads
// each from its control-initialisation record, and keeps one site per control for dispatch calls.

#include "platform/win32/Types.h"
#include "platform/win32/ole/Ole.h"
#include "platform/win32/user/DialogTemplate.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CWnd;

class COleControlSite {
public:
    COleControlSite(IUnknown* control, HWND hwnd, int id);
    ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    HWND m_hWnd;
    int m_nID;

    // Calls a dispatch member; throws COleDispatchException or COleException on failure.
    void InvokeHelperV(DISPID dispId, WORD flags, VARTYPE returnType, void* returnValue, const BYTE* paramInfo,
                       va_list args);

private:
    IUnknown* m_pObject;
    IDispatch* m_pDispatch = nullptr;
};

class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* wnd) : m_pWnd(wnd) { }

    // Creates the template's control items in template order; the n-th record with message 886 of
    // `dlgInit` goes to the n-th control, whatever its id field says. Stops at the first control that
    // cannot be created or loaded and returns false.
    bool CreateDlgControls(const DialogTemplate& dialog, std::span<const uint8_t> dlgInit);

    COleControlSite* FindSite(int id) const;

private:
    CWnd* m_pWnd;
    std::vector<std::unique_ptr<COleControlSite>> m_sites;
};

// Loads a new control from a state stream: through IPersistMemory when the control offers it, else
// through IPersistStreamInit with a read-only stream over the bytes.
HRESULT AfxLoadControlState(IUnknown* control, std::span<const uint8_t> state);
