#include "gaugectl/control/GaugeControl.h"

#include "gaugectl/core/DefaultState.h"
#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/format/GaugeStream.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/user/Window.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

namespace gaugectl {

const CLSID CLSID_VorandelGauge = [] {
    CLSID clsid;
    CLSIDFromString(L"{3A9C1F52-6B0D-4E27-8C41-D5F2A7B90E63}", &clsid);
    return clsid;
}();

namespace {

// The largest stream the control reads; a stream is a few kilobytes.
constexpr ULONG kMaxStateBytes = 1u << 20;

HRESULT raise(EXCEPINFO* excepInfo, const std::wstring& description)
{
    if (excepInfo) {
        *excepInfo = {};
        excepInfo->bstrSource = L"Vorandel circular gauge";
        excepInfo->bstrDescription = description;
        excepInfo->scode = E_INVALIDARG;
    }
    return DISP_E_EXCEPTION;
}

} // namespace

GaugeControl::GaugeControl() = default;

GaugeControl::~GaugeControl()
{
    delete m_widget.data();
}

HRESULT GaugeControl::Create(IUnknown** out)
{
    if (!out)
        return E_POINTER;
    *out = static_cast<IPersistMemory*>(new GaugeControl);
    return S_OK;
}

HRESULT GaugeControl::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPersistMemory)
        *out = static_cast<IPersistMemory*>(this);
    else if (iid == IID_IPersistStreamInit)
        *out = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IDispatch)
        *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IOleControlWindow)
        *out = static_cast<IOleControlWindow*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG GaugeControl::AddRef()
{
    return ++m_refs;
}

ULONG GaugeControl::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT GaugeControl::InitNew()
{
    // A new gauge without a stored state is a plain dial of the control's own.
    const std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(defaultGaugeState());
    return Load(stream.data(), static_cast<ULONG>(stream.size()));
}

HRESULT GaugeControl::Load(const void* memory, ULONG size)
{
    if (!memory || size == 0 || size > kMaxStateBytes)
        return E_INVALIDARG;
    auto parsed = gaugectl::format::readGaugeState(std::span(static_cast<const uint8_t*>(memory), size));
    if (!parsed)
        return E_FAIL;
    m_state = std::move(parsed).value();
    if (m_widget) {
        m_widget->load(*m_state);
        m_widget->prepareCache();
    }
    return S_OK;
}

HRESULT GaugeControl::Load(IStream* stream)
{
    if (!stream)
        return E_POINTER;
    // The stream's length is not told: read it to its end, within the control's limit.
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
        if (FAILED(hr))
            return hr;
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (bytes.size() > kMaxStateBytes)
            return E_INVALIDARG;
        if (read < sizeof chunk)
            break;
    }
    return Load(bytes.data(), static_cast<ULONG>(bytes.size()));
}

HRESULT GaugeControl::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* excepInfo, UINT* argErr)
{
    if (member != kDispIdSetNeedleValue)
        return DISP_E_MEMBERNOTFOUND;
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    return setNeedleValue(params, result, excepInfo, argErr);
}

HRESULT GaugeControl::setNeedleValue(DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    if (!params || params->cNamedArgs != 0 || params->cArgs != 2)
        return DISP_E_BADPARAMCOUNT;
    // Arguments arrive last first: rgvarg[1] is the needle's name, rgvarg[0] the value.
    const VARIANT& name = params->rgvarg[1];
    const VARIANT& value = params->rgvarg[0];
    if (name.vt != VT_BSTR || !name.bstrVal) {
        if (argErr)
            *argErr = 1;
        return raise(excepInfo, L"SetNeedleValue: the first argument must be the needle's name as a string.");
    }
    if (value.vt != VT_R8 && value.vt != VT_I4) {
        if (argErr)
            *argErr = 0;
        return raise(excepInfo, L"SetNeedleValue: the second argument must be a number.");
    }
    const double number = value.vt == VT_R8 ? value.dblVal : value.lVal;
    if (!std::isfinite(number)) {
        if (argErr)
            *argErr = 0;
        return raise(excepInfo, L"SetNeedleValue: the value must be a finite number.");
    }
    if (!m_widget || !m_widget->setNeedleValue(QString::fromStdString(platform::ToUtf8(name.bstrVal)), number))
        return raise(excepInfo, std::wstring(L"SetNeedleValue: the gauge has no needle named \"") + name.bstrVal + L"\".");
    if (result) {
        VariantClear(result);
        result->vt = VT_I4;
        result->lVal = 0;
    }
    return S_OK;
}

HRESULT GaugeControl::CreateControlWindow(HWND parent, const RECT& rect, int id, DWORD style, HWND* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsWindow(parent) || !parent->widget || !m_state)
        return E_UNEXPECTED;
    if (m_widget)
        return E_UNEXPECTED;
    auto* widget = new GaugeWidget(parent->widget);
    widget->load(*m_state);
    m_widget = widget;
    // Assistive technology tells the gauges apart by their control ids.
    widget->setAccessibleName(QStringLiteral("Gauge %1").arg(id));
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Where its look is clear the gauge shows the dialog's face colour, which the dialog's erase
    // would lay beneath it; laying it itself spares the dialog a repaint beneath every needle move.
    widget->setAutoFillBackground(true);
    // Its images are drawn on another core while the window around it is still being set up.
    widget->prepareCache();
    *out = platform::AttachForeignWidget(widget, parent, id, style);
    return *out ? S_OK : E_FAIL;
}

void RegisterGaugeControl()
{
    AfxRegisterControlClass(CLSID_VorandelGauge, &GaugeControl::Create);
}

namespace {

// The control is registered as the module that holds it is loaded, as an installed control is.
const bool g_registered = (RegisterGaugeControl(), true);

} // namespace

} // namespace gaugectl
