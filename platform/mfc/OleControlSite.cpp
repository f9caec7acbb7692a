/*
 * Hosts a dialog template's OLE controls. For each control item the container creates the COM
 * object, gives it saved or fresh state, then has it create its window, and keeps it in a site
 * that FindSite looks up by control id. State goes in before the window exists, so the window is
 * created by a control that already has its properties. Calls to a control go through
 * InvokeHelperV, which packs C varargs into a dispatch call and reports failure by throwing
 * COleException or COleDispatchException.
 */
#include "platform/mfc/OleControlSite.h"

#include "binfmt/DlgInit.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/user/Window.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <exception>
#include <limits>
#include <string>

namespace {

// A read-only stream over bytes that outlive it.
class MemoryStream final : public IStream {
public:
    explicit MemoryStream(std::span<const uint8_t> bytes) : m_bytes(bytes) { }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    // Copies what is left, up to count, and reports a short read as S_FALSE. With 10 bytes, two
    // reads of 8 give 8 with S_OK, then 2 with S_FALSE; later reads give 0.
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        const size_t left = m_bytes.size() - m_position;
        const size_t n = std::min<size_t>(left, count);
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }

private:
    // Private so that the stream can only live on the heap and end through Release.
    ~MemoryStream() = default;
    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
    // The creator holds the first reference and must release it.
    ULONG m_refs = 1;
};

// Returns null for a null object or an unsupported interface; otherwise the caller owns a
// reference and must release it. The iid has to be that of Interface, because the void pointer is
// cast without a check.
template<class Interface>
Interface* queryInterface(IUnknown* object, REFIID iid)
{
    void* out = nullptr;
    return object && SUCCEEDED(object->QueryInterface(iid, &out)) ? static_cast<Interface*>(out) : nullptr;
}

// Converts a dispatch result to the type the caller asked for, as VariantChangeType does for the
// types used here.
HRESULT changeType(VARIANT& value, VARTYPE type)
{
    // VT_EMPTY as the requested type means that the caller wants no particular type, so the value
    // stays as it is.
    if (value.vt == type || type == VT_EMPTY)
        return S_OK;
    if (type == VT_I4) {
        switch (value.vt) {
        case VT_EMPTY:
            value.lVal = 0;
            break;
        case VT_R8: {
            // Rounding to even, as the system's conversion does; outside the range is an overflow.
            const double rounded = std::nearbyint(value.dblVal);
            // The range is tested after rounding: 2147483647.4 rounds to 2147483647 and fits,
            // while 2147483647.5 rounds to 2147483648 and overflows. NaN and infinities are caught
            // by isfinite, before a cast that would be undefined for them.
            if (!std::isfinite(rounded) || rounded < std::numeric_limits<LONG>::min() || rounded > std::numeric_limits<LONG>::max())
                return DISP_E_OVERFLOW;
            value.lVal = static_cast<LONG>(rounded);
            break;
        }
        default:
            return DISP_E_TYPEMISMATCH;
        }
        value.vt = VT_I4;
        return S_OK;
    }
    if (type == VT_R8) {
        if (value.vt == VT_I4)
            value.dblVal = value.lVal;
        else if (value.vt == VT_EMPTY)
            value.dblVal = 0;
        else
            return DISP_E_TYPEMISMATCH;
        value.vt = VT_R8;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

} // namespace

// Tries the memory interface first and wraps the bytes in a stream only for controls without it.
// The first interface found decides the result; a failed Load is not retried through the other.
HRESULT AfxLoadControlState(IUnknown* control, std::span<const uint8_t> state)
{
    if (auto* memory = queryInterface<IPersistMemory>(control, IID_IPersistMemory)) {
        const HRESULT hr = memory->Load(state.data(), static_cast<ULONG>(state.size()));
        memory->Release();
        return hr;
    }
    if (auto* persist = queryInterface<IPersistStreamInit>(control, IID_IPersistStreamInit)) {
        auto* stream = new MemoryStream(state);
        const HRESULT hr = persist->Load(stream);
        stream->Release();
        persist->Release();
        return hr;
    }
    // A control that only persists to storage cannot be made from a stream.
    return E_NOINTERFACE;
}

// Takes over the caller's reference to the control without adding one; the destructor releases it.
COleControlSite::COleControlSite(IUnknown* control, HWND hwnd, int id)
    : m_hWnd(hwnd)
    , m_nID(id)
    , m_pObject(control)
{
}

COleControlSite::~COleControlSite()
{
    if (m_pDispatch)
        m_pDispatch->Release();
    if (m_pObject)
        m_pObject->Release();
}

void COleControlSite::InvokeHelperV(DISPID dispId, WORD flags, VARTYPE returnType, void* returnValue,
                                    const BYTE* paramInfo, va_list args)
{
    // The dispatch interface is fetched on the first call and kept until the site is destroyed.
    if (!m_pDispatch) {
        m_pDispatch = queryInterface<IDispatch>(m_pObject, IID_IDispatch);
        if (!m_pDispatch)
            throw COleException(E_NOINTERFACE);
    }

    // The arguments go in reverse order, as COM passes them.
    const size_t count = paramInfo ? std::strlen(reinterpret_cast<const char*>(paramInfo)) : 0;
    // paramInfo is a zero-terminated list of type bytes, so its string length is the argument
    // count.
    std::vector<VARIANT> arguments(count);
    for (size_t i = 0; i < count; ++i) {
        // The varargs can only be read forwards, so the slots are filled from the back: for two
        // arguments, the first goes into slot 1 and the second into slot 0.
        VARIANT& arg = arguments[count - 1 - i];
        arg.vt = paramInfo[i];
        switch (paramInfo[i]) {
        case VT_BSTR:
            arg.bstrVal = SysAllocString(va_arg(args, LPCWSTR));
            break;
        case VT_R8:
            arg.dblVal = va_arg(args, double);
            break;
        case VT_I4:
            arg.lVal = va_arg(args, LONG);
            break;
        default:
            for (VARIANT& made : arguments)
                VariantClear(&made);
            throw COleException(E_INVALIDARG);
        }
    }
    DISPPARAMS params;
    params.rgvarg = arguments.empty() ? nullptr : arguments.data();
    params.cArgs = static_cast<UINT>(arguments.size());

    VARIANT result;
    EXCEPINFO excepInfo;
    UINT argErr = 0;
    HRESULT hr = E_UNEXPECTED;
    std::wstring escaped;
    // Catching here lets a C++ exception join the normal failure path, so the arguments are still
    // cleared below.
    try {
        hr = m_pDispatch->Invoke(dispId, IID_NULL, 0, flags, &params, returnType == VT_EMPTY ? nullptr : &result,
                                 &excepInfo, &argErr);
    } catch (const std::exception& e) {
        // A control that lets a C++ exception escape its dispatch is reported like one that raised
        // its own exception, with what it said.
        const std::string what = e.what();
        escaped.assign(what.begin(), what.end());
        hr = DISP_E_EXCEPTION;
        excepInfo = {};
        excepInfo.bstrDescription = escaped;
        excepInfo.scode = E_FAIL;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // Done before the outcome is examined, because the branches below may throw.
    for (VARIANT& arg : arguments)
        VariantClear(&arg);

    if (FAILED(hr)) {
        VariantClear(&result);
        // A control may leave scode at zero; the exception then carries DISP_E_EXCEPTION itself.
        if (hr == DISP_E_EXCEPTION)
            throw COleDispatchException(CString(excepInfo.bstrDescription), excepInfo.wCode,
                                        excepInfo.scode ? excepInfo.scode : hr);
        throw COleException(hr);
    }
    if (returnType == VT_EMPTY)
        return;
    hr = changeType(result, returnType);
    if (FAILED(hr)) {
        VariantClear(&result);
        throw COleException(hr);
    }
    if (returnValue) {
        if (returnType == VT_I4)
            *static_cast<LONG*>(returnValue) = result.lVal;
        else if (returnType == VT_R8)
            *static_cast<double*>(returnValue) = result.dblVal;
    }
    VariantClear(&result);
}

bool COleControlContainer::CreateDlgControls(const DialogTemplate& dialog, std::span<const uint8_t> dlgInit)
{
    const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(dlgInit);
    // A dialog without initialisation data is acceptable, but data that is present must parse.
    if (!dlgInit.empty() && !parsed.ok())
        return false;
    // Runs on across the items, because records are matched to controls by order and not by id.
    // With records other, OLE, OLE, the first control skips index 0 and takes 1, and the second
    // takes 2.
    size_t nextRecord = 0;
    const platform::DialogUnits units = platform::DialogUnitsFor(dialog);

    for (const DialogItemTemplate& item : dialog.items) {
        if (!platform::IsOleControlItem(item))
            continue;
        CLSID clsid;
        if (FAILED(CLSIDFromString(item.className.c_str(), &clsid)))
            return false;
        IUnknown* control = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control))) || !control)
            return false;
        // Made straight after creation so that each later return releases the control. The window
        // handle is filled in once there is a window.
        auto site = std::make_unique<COleControlSite>(control, nullptr, item.id);

        // The next record for a control feeds this control.
        while (nextRecord < parsed.records.size() && parsed.records[nextRecord].message != binfmt::kDlgInitOleControl)
            ++nextRecord;
        // Stays S_OK for a control that has no record and neither persistence interface; it is
        // used as created.
        HRESULT hr = S_OK;
        if (nextRecord < parsed.records.size()) {
            const auto state = binfmt::oleControlStream(parsed.records[nextRecord++].data);
            hr = state ? AfxLoadControlState(control, state.value()) : E_FAIL;
        } else if (auto* memory = queryInterface<IPersistMemory>(control, IID_IPersistMemory)) {
            hr = memory->InitNew();
            memory->Release();
        } else if (auto* stream = queryInterface<IPersistStreamInit>(control, IID_IPersistStreamInit)) {
            hr = stream->InitNew();
            stream->Release();
        }
        if (FAILED(hr))
            return false;

        auto* windowed = queryInterface<IOleControlWindow>(control, IID_IOleControlWindow);
        if (!windowed)
            return false;
        // The control's size is its own size in dialog units, not the difference of rounded edges.
        const int left = units.toPixelsX(item.x);
        const int top = units.toPixelsY(item.y);
        const RECT sized { left, top, left + units.toPixelsX(item.cx), top + units.toPixelsY(item.cy) };
        HWND hwnd = nullptr;
        hr = windowed->CreateControlWindow(m_pWnd->m_hWnd, sized, item.id, item.style, &hwnd);
        windowed->Release();
        if (FAILED(hr) || !hwnd)
            return false;
        site->m_hWnd = hwnd;
        // Sites added for earlier items stay in the container even if a later item makes the
        // function return false.
        m_sites.push_back(std::move(site));
    }
    return true;
}

// Returns the first site created with this id, or null. The container keeps ownership, so the
// caller must not delete it.
COleControlSite* COleControlContainer::FindSite(int id) const
{
    for (const auto& site : m_sites) {
        if (site->m_nID == id)
            return site.get();
    }
    return nullptr;
}
