// The control's dispatch member 5 sets each needle by its name, as the program drives it.

#include "gaugectl/control/GaugeControl.h"
#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/core/tests/TestSupport.h"
#include "gaugectl/format/GaugeStream.h"
#include "platform/win32/user/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// SetNeedleValue(name, value) through IDispatch::Invoke, arguments last first as COM passes them.
HRESULT setNeedleValue(IDispatch& dispatch, const wchar_t* name, double value)
{
    // The name comes first in the signature and so sits at index 1, the value at index 0.
    VARIANT args[2];
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(name);
    args[0].vt = VT_R8;
    args[0].dblVal = value;
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 2;
    VARIANT result;
    EXCEPINFO info{};
    const HRESULT hr = dispatch.Invoke(gaugectl::kDispIdSetNeedleValue, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &info, nullptr);
    // Frees the string made by SysAllocString; args[0] holds a plain double and needs no clearing.
    VariantClear(&args[1]);
    VariantClear(&result);
    return hr;
}

TEST(GaugeControl, DispatchSetsEachNeedleByName)
{
    HWND dialog = CreateWindowExW(0, kDialogClass, L"gauges", WS_POPUP, 0, 0, 200, 200, nullptr, 0);
    ASSERT_TRUE(dialog);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(gaugectl::GaugeControl::Create(&unknown), S_OK);
    void* memory = nullptr;
    void* dispatch = nullptr;
    void* window = nullptr;
    // Each successful QueryInterface adds a reference of its own, which the releases at the end
    // give back one by one.
    ASSERT_EQ(unknown->QueryInterface(IID_IPersistMemory, &memory), S_OK);
    ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, &dispatch), S_OK);
    ASSERT_EQ(unknown->QueryInterface(IID_IOleControlWindow, &window), S_OK);
    const std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(gaugetest::twoNeedleState());
    // The state carries the needles' names, so it is loaded before the calls that look them up.
    ASSERT_EQ(static_cast<IPersistMemory*>(memory)->Load(stream.data(), static_cast<ULONG>(stream.size())), S_OK);
    HWND gaugeWindow = nullptr;
    ASSERT_EQ(static_cast<IOleControlWindow*>(window)->CreateControlWindow(dialog, RECT{0, 0, 132, 127}, 1000, WS_CHILD, &gaugeWindow), S_OK);

    auto& invoke = *static_cast<IDispatch*>(dispatch);
    EXPECT_EQ(setNeedleValue(invoke, L"Needle1", 20), S_OK);
    EXPECT_EQ(setNeedleValue(invoke, L"Needle2", 80), S_OK);
    // The look has no needle of this name, which the control must report as an exception rather
    // than as success.
    EXPECT_EQ(setNeedleValue(invoke, L"Needle3", 50), DISP_E_EXCEPTION);
    const auto* gauge = dialog->widget->findChild<gaugectl::GaugeWidget*>();
    ASSERT_TRUE(gauge);
    // Read after all three calls, so this also shows that neither setting Needle2 nor the failed
    // call disturbed Needle1.
    EXPECT_EQ(gauge->needleValue(QStringLiteral("Needle1")), 20.0);
    EXPECT_EQ(gauge->needleValue(QStringLiteral("Needle2")), 80.0);

    // The container destroys the control's window before it lets the control go.
    DestroyWindow(dialog);
    // The control may outlive its window because m_widget is a QPointer, which becomes null when
    // its widget is destroyed.
    static_cast<IPersistMemory*>(memory)->Release();
    static_cast<IDispatch*>(dispatch)->Release();
    static_cast<IOleControlWindow*>(window)->Release();
    unknown->Release();
}

} // namespace
