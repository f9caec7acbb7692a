// The window manager's table of classes that other modules register: the common tooltip registers
// its class there (the window manager knows nothing of it), and any class registered so makes
// windows with its procedure, its class styles and its accessible role.

#include "platform/win32/comctl/ToolTip.h"
#include "platform/win32/user/Controls.h"
#include "platform/win32/user/Window.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const wchar_t* kTestClass = L"LayerTestClass";
constexpr UINT kProbe = WM_USER + 42;

std::vector<UINT>& received()
{
    static std::vector<UINT> messages;
    return messages;
}

LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    received().push_back(message);
    return message == kProbe ? 42 : DefWindowProcW(hwnd, message, wParam, lParam);
}

QAccessible::Role roleOf(HWND hwnd)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(hwnd->widget);
    return accessible ? accessible->role() : QAccessible::NoRole;
}

TEST(WindowClass, ARegisteredClassMakesWindowsWithItsProcedureStyleAndRole)
{
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, 0), nullptr);
    platform::RegisterSystemClass(kTestClass, {recordingProc, CS_DBLCLKS, QAccessible::Slider});
    received().clear();
    HWND hwnd = CreateWindowExW(0, kTestClass, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(hwnd->classStyle, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(SendMessageW(hwnd, kProbe, 0, 0), 42);
    ASSERT_FALSE(received().empty());
    EXPECT_EQ(received().back(), kProbe);
    EXPECT_EQ(roleOf(hwnd), QAccessible::Slider);
    DestroyWindow(hwnd);
}

TEST(WindowClass, TheTooltipRegistersItsOwnClass)
{
    platform::RegisterToolTipClass();
    platform::RegisterToolTipClass();   // once is enough; again changes nothing
    const platform::SystemClass* registered = platform::FindSystemClass(kToolTipClass);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->procedure, &ToolTipWndProc);
    HWND hwnd = CreateWindowExW(0, kToolTipClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(hwnd->classStyle, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(roleOf(hwnd), QAccessible::ToolTip);
    DestroyWindow(hwnd);
}

} // namespace
