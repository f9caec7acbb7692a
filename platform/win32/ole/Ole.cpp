/*
 * Supplies the COM basics that controls need: interface ids, CLSID parsing, strings, variants and
 * object creation. Control classes are entered in a map from CLSID to factory, and
 * CoCreateInstance finds the factory there, so a class must be registered before it can be
 * created. Strings from SysAllocString belong to the caller until SysFreeString, or VariantClear
 * on a variant that holds one, releases them.
 */
#include "platform/win32/ole/Ole.h"

#include <cwchar>
#include <map>
#include <vector>

namespace {

// The bytes of d4 are stored without a bounds check, so the list must not exceed the eight that
// Data4 holds.
constexpr GUID makeGuid(uint32_t d1, uint16_t d2, uint16_t d3, std::initializer_list<uint8_t> d4)
{
    GUID g;
    g.Data1 = d1;
    g.Data2 = d2;
    g.Data3 = d3;
    int i = 0;
    for (uint8_t b : d4)
        g.Data4[i++] = b;
    return g;
}

int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Moves p past the digits it reads. On failure p stays at the offending character and out is
// untouched; a terminator counts as no digit, so reading stops there.
bool readHex(const wchar_t*& p, int digits, uint64_t* out)
{
    uint64_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = hexValue(*p);
        if (v < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(v);
        ++p;
    }
    *out = value;
    return true;
}

// Orders ids by their bytes in memory, which need not match their numeric order; the map needs
// just a consistent order.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::map<GUID, ControlFactory, GuidLess>& controlClasses()
{
    static std::map<GUID, ControlFactory, GuidLess> classes;
    return classes;
}

} // namespace

const IID IID_NULL {};
const IID IID_IUnknown = makeGuid(0x00000000, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 });
const IID IID_IDispatch = makeGuid(0x00020400, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 });
const IID IID_IStream = makeGuid(0x0000000C, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 });
const IID IID_IPersistStreamInit = makeGuid(0x7FD52380, 0x4E07, 0x101B, { 0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13 });
const IID IID_IPersistMemory = makeGuid(0xBD1AE5E0, 0xA6AE, 0x11CE, { 0xBD, 0x37, 0x50, 0x42, 0x00, 0xC1, 0x00, 0x00 });
// The layer's own interface; its id is ours.
const IID IID_IOleControlWindow = makeGuid(0x6E4B0C3D, 0x92A1, 0x4F57, { 0x8B, 0x1E, 0x3C, 0x7A, 0x55, 0x0D, 0x2F, 0x91 });

HRESULT CLSIDFromString(LPCWSTR text, CLSID* out)
{
    // 32 digits, four hyphens and two braces make 38 characters. With the length settled first,
    // the fixed indexes and the reads below stay inside the text.
    if (!text || !out || std::wcslen(text) != 38 || text[0] != L'{' || text[37] != L'}')
        return E_INVALIDARG;
    const wchar_t* p = text + 1;
    uint64_t d1 = 0, d2 = 0, d3 = 0, b = 0;
    CLSID clsid;
    if (!readHex(p, 8, &d1) || *p++ != L'-' || !readHex(p, 4, &d2) || *p++ != L'-' || !readHex(p, 4, &d3) || *p++ != L'-')
        return E_INVALIDARG;
    for (int i = 0; i < 8; ++i) {
        // The last eight bytes are written as two, a hyphen, then six: in
        // {00020400-0000-0000-C000-000000000046} this hyphen follows C000.
        if (i == 2 && *p++ != L'-')
            return E_INVALIDARG;
        if (!readHex(p, 2, &b))
            return E_INVALIDARG;
        clsid.Data4[i] = static_cast<uint8_t>(b);
    }
    clsid.Data1 = static_cast<uint32_t>(d1);
    clsid.Data2 = static_cast<uint16_t>(d2);
    clsid.Data3 = static_cast<uint16_t>(d3);
    *out = clsid;
    return S_OK;
}

BSTR SysAllocString(LPCWSTR text)
{
    if (!text)
        return nullptr;
    const size_t length = std::wcslen(text);
    // new[] here pairs with the delete[] in SysFreeString.
    auto* copy = new wchar_t[length + 1];
    std::wmemcpy(copy, text, length + 1);
    return copy;
}

void SysFreeString(BSTR text)
{
    delete[] text;
}

void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->lVal = 0;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_POINTER;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    // Back to VT_EMPTY, so that clearing the variant again does not free the string twice.
    VariantInit(v);
    return S_OK;
}

void AfxRegisterControlClass(const CLSID& clsid, ControlFactory factory)
{
    // Registering a CLSID again replaces its factory.
    controlClasses()[clsid] = factory;
}

void AfxUnregisterControlClass(const CLSID& clsid)
{
    controlClasses().erase(clsid);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return E_NOINTERFACE;
    const auto it = controlClasses().find(clsid);
    if (it == controlClasses().end())
        return REGDB_E_CLASSNOTREG;
    IUnknown* object = nullptr;
    const HRESULT hr = it->second(&object);
    // A factory that reports success but delivers no object counts as a failure, E_FAIL.
    if (FAILED(hr) || !object)
        return FAILED(hr) ? hr : E_FAIL;
    const HRESULT qi = object->QueryInterface(iid, out);
    // Gives up the factory's reference. After a successful query the caller's reference keeps the
    // object alive; after a failed one nothing here holds it any longer.
    object->Release();
    return qi;
}
