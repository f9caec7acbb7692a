#pragma once

// The COM shapes that the control container and the gauge control speak: class ids, IUnknown, the
// two persistence interfaces, IDispatch with VARIANTs, and one interface of our own for creating a
// control's window inside a container's window.

#include "platform/win32/Types.h"

#include <cstring>
#include <string>

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] {};
    friend bool operator==(const GUID& a, const GUID& b)
    {
        return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3
            && std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
    }
};
using CLSID = GUID;
using IID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LCID = DWORD;

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; anything else gives E_INVALIDARG.
HRESULT CLSIDFromString(LPCWSTR text, CLSID* out);

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IStream : IUnknown {
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;

protected:
    ~IStream() = default;
};

struct IPersistMemory : IUnknown {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(const void* memory, ULONG size) = 0;

protected:
    ~IPersistMemory() = default;
};

struct IPersistStreamInit : IUnknown {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IStream* stream) = 0;

protected:
    ~IPersistStreamInit() = default;
};

// VARIANT types.
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_BSTR = 8;

using BSTR = wchar_t*;
BSTR SysAllocString(LPCWSTR text);
void SysFreeString(BSTR text);

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        LONG lVal;
        double dblVal;
        BSTR bstrVal;
    };
    VARIANT() : lVal(0) { }
};
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);

struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;          // the arguments in reverse order, as COM passes them
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

struct EXCEPINFO {
    WORD wCode = 0;
    std::wstring bstrSource;
    std::wstring bstrDescription;
    SCODE scode = 0;
};

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;

struct IDispatch : IUnknown {
    virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};

// Creates the control's window as a child of the container's window. It stands where OLE's
// in-place activation would, reduced to what a dialog's container needs.
struct IOleControlWindow : IUnknown {
    virtual HRESULT CreateControlWindow(HWND parent, const RECT& rect, int id, DWORD style, HWND* out) = 0;

protected:
    ~IOleControlWindow() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IStream;
extern const IID IID_IPersistMemory;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IDispatch;
extern const IID IID_NULL;
extern const IID IID_IOleControlWindow;

// The control registry: class id to factory. A factory returns a new object with one reference.
using ControlFactory = HRESULT (*)(IUnknown** out);
void AfxRegisterControlClass(const CLSID& clsid, ControlFactory factory);
void AfxUnregisterControlClass(const CLSID& clsid);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// VTS_ codes for InvokeHelper's parameter description.
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_NONE ""
