/*
 * Creates the gauge control's window from its class id and turns a needle change into a dispatch
 * call on that control.
 */
#include "gauge/Vdv2activexctrl1.h"

IMPLEMENT_DYNCREATE(CVdv2activexctrl1, CWnd)

const CLSID& CVdv2activexctrl1::GetClsid()
{
    static const CLSID clsid = [] {
        CLSID id;
        CLSIDFromString(L"{3A9C1F52-6B0D-4E27-8C41-D5F2A7B90E63}", &id);
        return id;
    }();
    return clsid;
}

BOOL CVdv2activexctrl1::Create(LPCWSTR, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CreateControl(GetClsid(), windowName, style, rect, parent, id);
}

long CVdv2activexctrl1::SetNeedleValue(LPCWSTR needleName, double value)
{
    // InvokeHelper reads its variable arguments by these bytes, so their order and types must
    // match needleName and value.
    static const BYTE params[] = VTS_BSTR VTS_R8;
    LONG result = 0;
    InvokeHelper(0x5, DISPATCH_METHOD, VT_I4, &result, params, needleName, value);
    return result;
}
