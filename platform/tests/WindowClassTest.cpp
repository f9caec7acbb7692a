// The window manager's table of classes that other modules register: the common tooltip registers
// its class there (the window manager knows nothing of it), and any class registered so makes
// windows with its procedure, its class styles and its accessible role.

#include "platform/win32/comctl/ToolTip.h"
#include "platform/win32/user/Controls.h"
#include "platform/win32/user/Window.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kTestClass = L"LayerTestClass";
// From WM_USER up the numbers belong to the window class, so this one does not collide with a
// system message.
constexpr UINT kProbe = WM_USER + 42;

// A window procedure is a plain function without state of its own, so it records into this list.
// The tests share the list and clear it before they look at it.
std::vector<UINT>& received()
{
    static std::vector<UINT> messages;
    return messages;
}

LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    received().push_back(message);
    // The 42 shows which procedure answered. Other messages go on to the default procedure, so the
    // window is still created and destroyed in the usual way.
    return message == kProbe ? 42 : DefWindowProcW(hwnd, message, wParam, lParam);
}

QAccessible::Role roleOf(HWND hwnd)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(hwnd->widget);
    // A widget without an accessible interface gives NoRole, which fails the comparison instead of
    // dereferencing null.
    return accessible ? accessible->role() : QAccessible::NoRole;
}

TEST(WindowClass, ARegisteredClassMakesWindowsWithItsProcedureStyleAndRole)
{
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, 0), nullptr);
    // Each test that uses kTestClass registers it first, so none depends on another having run.
    platform::RegisterSystemClass(kTestClass, {recordingProc, CS_DBLCLKS, QAccessible::Slider});
    received().clear();
    HWND hwnd = CreateWindowExW(0, kTestClass, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(hwnd->classStyle, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(SendMessageW(hwnd, kProbe, 0, 0), 42);
    // ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(received().empty());
    // SendMessageW returns after the procedure has run, so the probe is the latest message, behind
    // those that creation sent.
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


// Answers 0 to all but the probe and passes nothing to DefWindowProcW, so the test puts
// recordingProc back before it destroys the window.
LRESULT replacementProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == kProbe ? 7 : 0;
}

// Adds nothing to its base; the test compares its address.
struct AttachedObject : platform::WindowObject { };

TEST(WindowClass, AProcedureReplacedThroughTheLongPtrCallsLeavesTheClassAlone)
{
    platform::RegisterSystemClass(kTestClass, {recordingProc, 0, QAccessible::Client});
    // For a WS_POPUP window the parent argument names the owner, which GetWindow is asked for
    // below.
    HWND owner = CreateWindowExW(0, kTestClass, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    HWND hwnd = CreateWindowExW(0, kTestClass, L"probe", WS_POPUP, 0, 0, 10, 10, owner, 0);
    ASSERT_NE(hwnd, nullptr);
    const auto asLong = [](WNDPROC proc) { return reinterpret_cast<LONG_PTR>(proc); };
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), asLong(recordingProc));

    // The call returns the procedure it replaced. From here the probe is answered with 7 instead
    // of 42.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, asLong(replacementProc)), asLong(recordingProc));
    EXPECT_EQ(SendMessageW(hwnd, kProbe, 0, 0), 7);
    // The class keeps its procedure, so the change stays with this one window.
    EXPECT_EQ(GetClassLongPtrW(hwnd, GCLP_WNDPROC), static_cast<ULONG_PTR>(asLong(recordingProc)));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, asLong(recordingProc));
    EXPECT_EQ(SendMessageW(hwnd, kProbe, 0, 0), 42);

    // The index of a plain long still reaches it through the pointer-sized calls.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE), GetWindowLongW(hwnd, GWL_STYLE));
    // Setting returns the former value, 0 while no user data has been set.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner);
    EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);

    // A framework object is attached without a message to the window.
    AttachedObject object;
    // Drops the messages sent so far, so that one caused by attaching the object would stand out.
    received().clear();
    platform::SetWindowObject(hwnd, &object);
    EXPECT_EQ(platform::GetWindowObject(hwnd), &object);
    EXPECT_TRUE(received().empty());

    // The owned window goes first, since Windows destroys owned windows along with their owner.
    DestroyWindow(hwnd);
    DestroyWindow(owner);
    // The handles are stale now, and each lookup has to answer zero or null for them.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), 0);
    EXPECT_EQ(GetClassLongPtrW(hwnd, GCLP_WNDPROC), 0U);
    EXPECT_EQ(platform::GetWindowObject(hwnd), nullptr);
    EXPECT_EQ(platform::WindowWidget(hwnd), nullptr);
}

TEST(WindowClass, TheClassNameIsCutToTheBufferWithItsNul)
{
    platform::RegisterSystemClass(kTestClass, {recordingProc, 0, QAccessible::Client});
    HWND hwnd = CreateWindowExW(0, kTestClass, nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    // `size` counts the NUL and `copied` does not. The name has 14 characters, so 15 is the exact
    // fit and 4 leaves room for three.
    const struct {
        int size;
        int copied;
        std::wstring text;
    } cases[] = {
        { 1, 0, L"" },
        { 4, 3, L"Lay" },
        { 15, 14, L"LayerTestClass" },
        { 64, 14, L"LayerTestClass" },
    };
    for (const auto& each : cases) {
        // Filled with x, so the text ends where GetClassNameW wrote its NUL.
        std::vector<wchar_t> buffer(static_cast<size_t>(each.size), L'x');
        EXPECT_EQ(GetClassNameW(hwnd, buffer.data(), each.size), each.copied) << each.size;
        EXPECT_EQ(std::wstring(buffer.data()), each.text) << each.size;
    }
    // A size of 0 has no room even for the NUL, so nothing may be written.
    wchar_t untouched = L'x';
    EXPECT_EQ(GetClassNameW(hwnd, &untouched, 0), 0);
    EXPECT_EQ(untouched, L'x');
    DestroyWindow(hwnd);
    // For a destroyed window the buffer is emptied, so a caller that ignores the 0 still reads an
    // ended string.
    wchar_t gone[8] = L"x";
    EXPECT_EQ(GetClassNameW(hwnd, gone, 8), 0);
    EXPECT_EQ(gone[0], L'\0');
}

} // namespace
