#pragma once

// The gauge control's face as a control of the layer: a COM-style object with the class id below
// that loads a gauge state stream through IPersistMemory or IPersistStreamInit, makes its window
// inside a container's window, and answers one dispatch member, which sets a named needle.

#include "gaugectl/format/GaugeState.h"
#include "platform/win32/ole/Ole.h"

#include <QPointer>

#include <optional>
#include <string>
#include <vector>

namespace gaugectl {

class GaugeWidget;

// {3A9C1F52-6B0D-4E27-8C41-D5F2A7B90E63}
extern const CLSID CLSID_VorandelGauge;

// Dispatch member 5: SetNeedleValue(BSTR needle, R8 value) -> I4.
constexpr DISPID kDispIdSetNeedleValue = 5;

class GaugeControl final : public IPersistMemory, public IPersistStreamInit, public IDispatch, public IOleControlWindow {
public:
    static HRESULT Create(IUnknown** out);

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IPersistMemory and IPersistStreamInit
    HRESULT InitNew() override;
    HRESULT Load(const void* memory, ULONG size) override;
    HRESULT Load(IStream* stream) override;

    // IDispatch
    HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    // IOleControlWindow
    HRESULT CreateControlWindow(HWND parent, const RECT& rect, int id, DWORD style, HWND* out) override;

private:
    GaugeControl();
    ~GaugeControl();

    HRESULT setNeedleValue(DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

    ULONG m_refs = 1;
    std::optional<gaugectl::format::GaugeState> m_state;   // the state loaded, read once
    QPointer<GaugeWidget> m_widget;
};

// Registers the control's class with the layer's control registry.
void RegisterGaugeControl();

} // namespace gaugectl
