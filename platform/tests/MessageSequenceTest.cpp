// Recorded message sequences: a logging window procedure stands in front of each window of a test
// and writes down what the window receives; each test compares the log with a table of the messages
// expected, in order. Painting, cursor and pointer-move messages are left out of the logs, since
// their number depends on the desktop rather than on the window manager.

#include "platform/mfc/Dialog.h"
#include "platform/win32/user/Resources.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT kDialogId = 0x5E01;
constexpr int kStaticId = 100;
constexpr int kFirstButtonId = 101;
constexpr int kSecondButtonId = 102;
constexpr UINT_PTR kTimerId = 7;

// What a test expects of one message: the window (by the name the test gave it), the message, and,
// where the flags say so, its wParam and the window that its lParam names.
struct Expected {
    enum Flags { None = 0, WParam = 1, LParamWindow = 2 };
    const char* window;
    UINT message;
    int flags = None;
    WPARAM wParam = 0;
    const char* lParamWindow = nullptr;
};

struct Logged {
    std::string window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::string messageName(UINT message)
{
    static const std::map<UINT, const char*> names = {
        { WM_CREATE, "WM_CREATE" }, { WM_DESTROY, "WM_DESTROY" }, { WM_SETFOCUS, "WM_SETFOCUS" },
        { WM_KILLFOCUS, "WM_KILLFOCUS" }, { WM_ENABLE, "WM_ENABLE" }, { WM_SETTEXT, "WM_SETTEXT" },
        { WM_CLOSE, "WM_CLOSE" }, { WM_SETFONT, "WM_SETFONT" }, { WM_GETFONT, "WM_GETFONT" },
        { WM_NCDESTROY, "WM_NCDESTROY" }, { WM_KEYDOWN, "WM_KEYDOWN" }, { WM_KEYUP, "WM_KEYUP" },
        { WM_INITDIALOG, "WM_INITDIALOG" }, { WM_COMMAND, "WM_COMMAND" }, { WM_TIMER, "WM_TIMER" },
        { WM_LBUTTONDOWN, "WM_LBUTTONDOWN" }, { WM_LBUTTONUP, "WM_LBUTTONUP" },
        { WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK" }, { WM_CONTEXTMENU, "WM_CONTEXTMENU" },
    };
    const auto it = names.find(message);
    if (it != names.end())
        return it->second;
    std::ostringstream out;
    out << "0x" << std::hex << message;
    return out.str();
}

bool leftOut(UINT message)
{
    switch (message) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
        return true;
    default:
        return false;
    }
}

// The log, and the procedures that the logging procedure stands in front of.
class MessageLog {
public:
    static MessageLog& instance()
    {
        static MessageLog log;
        return log;
    }

    // Puts the logging procedure in front of the window's current procedure.
    void watch(HWND hwnd, const std::string& name)
    {
        ASSERT_TRUE(IsWindow(hwnd));
        m_names[hwnd] = name;
        m_next[hwnd] = hwnd->wndProc;
        hwnd->wndProc = &MessageLog::procedure;
    }

    // Names a window for the log without a procedure in front of it (a framework window logs itself).
    void name(HWND hwnd, const std::string& name) { m_names[hwnd] = name; }
    void record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (!leftOut(message))
            m_log.push_back({ m_names[hwnd], message, wParam, lParam });
    }

    void clear() { m_log.clear(); }
    std::vector<Logged> entries() const { return m_log; }

    std::string nameOf(LPARAM lParam) const
    {
        const auto it = m_names.find(reinterpret_cast<HWND>(lParam));
        return it == m_names.end() ? std::string("(none)") : it->second;
    }

    // Compares a log with the expected sequence and reports both where they differ.
    void check(const std::vector<Logged>& log, const std::vector<Expected>& expected, const char* what) const
    {
        std::ostringstream actual;
        for (const Logged& each : log)
            actual << "  " << each.window << " " << messageName(each.message) << " wParam=0x" << std::hex
                   << each.wParam << std::dec << " lParam names " << nameOf(each.lParam) << "\n";
        SCOPED_TRACE(std::string(what) + ", logged:\n" + actual.str());
        ASSERT_EQ(log.size(), expected.size());
        size_t index = 0;
        for (const Expected& want : expected) {
            const Logged& got = log[index];
            SCOPED_TRACE("message " + std::to_string(index));
            EXPECT_EQ(got.window, want.window);
            EXPECT_EQ(messageName(got.message), messageName(want.message));
            if (want.flags & Expected::WParam) {
                EXPECT_EQ(got.wParam, want.wParam);
            }
            if (want.flags & Expected::LParamWindow) {
                EXPECT_EQ(nameOf(got.lParam), want.lParamWindow);
            }
            ++index;
        }
    }

    void forgetAll()
    {
        m_log.clear();
        m_names.clear();
        m_next.clear();
    }

private:
    static LRESULT procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MessageLog& log = instance();
        const auto next = log.m_next.find(hwnd);
        if (next == log.m_next.end())
            return 0;
        log.record(hwnd, message, wParam, lParam);
        return CallWindowProcW(next->second, hwnd, message, wParam, lParam);
    }

    std::vector<Logged> m_log;
    std::map<HWND, std::string> m_names;
    std::map<HWND, WNDPROC> m_next;
};

MessageLog& messageLog()
{
    return MessageLog::instance();
}

// An item of the test's template, at (x, y) in dialog units, 50 x 14 units large.
DialogItemTemplate item(WORD classAtom, DWORD style, short x, short y, int id, const wchar_t* text)
{
    DialogItemTemplate item;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = 50;
    item.cy = 14;
    item.id = id;
    item.classAtom = classAtom;
    item.text = text;
    return item;
}

// A dialog with a notify static and two push buttons in tab order.
const DialogTemplate& testTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
        t.x = 10;
        t.y = 10;
        t.cx = 160;
        t.cy = 80;
        t.caption = L"Sequences";
        t.pointSize = 8;
        t.typeface = L"MS Shell Dlg";
        t.items = {
            item(kStaticAtom, SS_NOTIFY, 7, 7, kStaticId, L"Label"),
            item(kButtonAtom, WS_TABSTOP | BS_PUSHBUTTON, 7, 40, kFirstButtonId, L"First"),
            item(kButtonAtom, WS_TABSTOP | BS_PUSHBUTTON, 70, 40, kSecondButtonId, L"Second"),
        };
        return t;
    }();
    return dialog;
}

// A dialog whose framework procedure logs what the dialog receives, and which puts the logging
// procedure in front of its items as its initialisation begins.
class LoggedDialog : public CDialog {
public:
    explicit LoggedDialog(CWnd* parent) : CDialog(kDialogId, parent) { }

    // Runs once the modal loop is running.
    std::function<void(LoggedDialog&)> inLoop;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITDIALOG) {
            messageLog().name(m_hWnd, "dialog");
            messageLog().watch(::GetDlgItem(m_hWnd, kStaticId), "static");
            messageLog().watch(::GetDlgItem(m_hWnd, kFirstButtonId), "first");
            messageLog().watch(::GetDlgItem(m_hWnd, kSecondButtonId), "second");
        }
        messageLog().record(m_hWnd, message, wParam, lParam);
        return CDialog::WindowProc(message, wParam, lParam);
    }

    BOOL OnInitDialog() override
    {
        const BOOL result = CDialog::OnInitDialog();
        QTimer::singleShot(0, [this] {
            if (inLoop)
                inLoop(*this);
        });
        return result;
    }
};

// The end of a modal loop over an owner, from the command that ends it: the dialog is hidden and
// its focus item loses the focus, the owner is enabled again before the dialog goes, then the
// dialog and its items are destroyed, each item's record freed before the dialog's.
std::vector<Expected> endOfModalLoop(int command)
{
    return {
        { "dialog", WM_COMMAND, Expected::WParam, MAKEWPARAM(command, BN_CLICKED) },
        { "first", WM_KILLFOCUS },
        { "owner", WM_ENABLE, Expected::WParam, TRUE },
        { "dialog", WM_DESTROY },
        { "static", WM_DESTROY },
        { "first", WM_DESTROY },
        { "second", WM_DESTROY },
        { "static", WM_NCDESTROY },
        { "first", WM_NCDESTROY },
        { "second", WM_NCDESTROY },
        { "dialog", WM_NCDESTROY },
    };
}

// Each test runs the dialog modally, as the program runs its dialogs, and drives it from inside its
// modal loop.
class MessageSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Resources().addDialog(kDialogId, &testTemplate());
        messageLog().forgetAll();
    }

    void TearDown() override
    {
        if (IsWindow(m_owner))
            DestroyWindow(m_owner);
        messageLog().forgetAll();
    }

    // A visible top-level window to own the dialog, with the logging procedure in front of it.
    CWnd* makeOwner()
    {
        m_owner = CreateWindowExW(0, kDialogClass, L"Owner", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
                                  200, 100, nullptr, 0);
        ShowWindow(m_owner, SW_SHOW);
        messageLog().watch(m_owner, "owner");
        return CWnd::FromHandle(m_owner);
    }

    // Runs the dialog; `inLoop` runs once its modal loop runs, and must end the dialog.
    INT_PTR runDialog(CWnd* owner, const std::function<void(LoggedDialog&)>& inLoop)
    {
        LoggedDialog dialog(owner);
        dialog.inLoop = [&inLoop](LoggedDialog& self) {
            inLoop(self);
            if (::testing::Test::HasFatalFailure())
                self.EndDialog(-1);
        };
        // A dialog that a failing test leaves open ends after a while instead of hanging the suite.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&dialog] {
            ADD_FAILURE() << "the dialog was still open";
            dialog.EndDialog(-1);
        });
        guard.start(20000);
        return dialog.DoModal();
    }

    static QWidget* itemWidget(LoggedDialog& dialog, int id) { return ::GetDlgItem(dialog.m_hWnd, id)->widget; }

    // Waits until the dialog is on the screen and its first item has the focus.
    static void waitUntilShown(LoggedDialog& dialog)
    {
        QWidget* window = dialog.m_hWnd->widget;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == itemWidget(dialog, kFirstButtonId); }));
    }

    // Runs the dialog without an owner and returns what `act` makes its windows receive, from
    // inside the modal loop once the dialog is on the screen.
    std::vector<Logged> recordInLoop(const std::function<void(LoggedDialog&)>& act)
    {
        std::vector<Logged> recorded;
        runDialog(nullptr, [&](LoggedDialog& dialog) {
            waitUntilShown(dialog);
            messageLog().clear();
            act(dialog);
            recorded = messageLog().entries();
            dialog.EndDialog(IDOK);
        });
        return recorded;
    }

    // A click on an item; `twice` adds a second press, which reaches a widget as a double-click
    // event, and its release.
    static void clickItem(LoggedDialog& dialog, int id, bool twice)
    {
        QWidget* target = itemWidget(dialog, id);
        const QPoint at(3, 3);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        if (!twice)
            return;
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    }

    // The static's notification to the dialog.
    static Expected fromStatic(WORD code)
    {
        return { "dialog", WM_COMMAND, Expected::WParam | Expected::LParamWindow, MAKEWPARAM(kStaticId, code), "static" };
    }

    HWND m_owner = nullptr;
};

TEST_F(MessageSequenceTest, CreatingTheDialog)
{
    std::vector<Logged> created;
    const INT_PTR result = runDialog(nullptr, [&](LoggedDialog& dialog) {
        waitUntilShown(dialog);
        created = messageLog().entries();
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    messageLog().check(created,
                       {
                           { "dialog", WM_INITDIALOG },
                           { "first", WM_SETFOCUS },
                       },
                       "creating the dialog");
}

TEST_F(MessageSequenceTest, ModalLoopStartAndEnd)
{
    CWnd* owner = makeOwner();
    messageLog().clear();
    std::vector<Logged> started;
    const INT_PTR result = runDialog(owner, [&](LoggedDialog& dialog) {
        waitUntilShown(dialog);
        started = messageLog().entries();
        messageLog().clear();
        // The end as a posted command, as a button's click ends a dialog.
        PostMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    messageLog().check(started,
                       {
                           { "owner", WM_ENABLE, Expected::WParam, FALSE },
                           { "dialog", WM_INITDIALOG },
                           { "first", WM_SETFOCUS },
                       },
                       "the modal loop's start");
    messageLog().check(messageLog().entries(), endOfModalLoop(IDOK), "the modal loop's end");
}

TEST_F(MessageSequenceTest, ClickOnNotifyStatic)
{
    const auto clicked = recordInLoop([](LoggedDialog& dialog) { clickItem(dialog, kStaticId, false); });
    messageLog().check(clicked,
                       {
                           { "static", WM_LBUTTONDOWN },
                           fromStatic(STN_CLICKED),
                           { "static", WM_LBUTTONUP },
                       },
                       "a click on a notify static");
}

TEST_F(MessageSequenceTest, DoubleClickOnNotifyStatic)
{
    const auto clicked = recordInLoop([](LoggedDialog& dialog) { clickItem(dialog, kStaticId, true); });
    // The static's class takes double-clicks: the second press is WM_LBUTTONDBLCLK, which a notify
    // static reports as STN_DBLCLK, as the system's static control does.
    messageLog().check(clicked,
                       {
                           { "static", WM_LBUTTONDOWN },
                           fromStatic(STN_CLICKED),
                           { "static", WM_LBUTTONUP },
                           { "static", WM_LBUTTONDBLCLK },
                           fromStatic(STN_DBLCLK),
                           { "static", WM_LBUTTONUP },
                       },
                       "a double-click on a notify static");
}

TEST_F(MessageSequenceTest, TabMovesTheFocus)
{
    const auto tabbed = recordInLoop(
        [](LoggedDialog& dialog) { QTest::keyClick(dialog.m_hWnd->widget->windowHandle(), Qt::Key_Tab); });
    messageLog().check(tabbed,
                       {
                           { "first", WM_KEYDOWN, Expected::WParam, VK_TAB },
                           { "first", WM_KILLFOCUS },
                           { "second", WM_SETFOCUS },
                           { "second", WM_KEYUP, Expected::WParam, VK_TAB },
                           // The button's widget leaves the release to its parent, whose window
                           // gets it too: keys go up the windows as Qt passes them up the widgets.
                           { "dialog", WM_KEYUP, Expected::WParam, VK_TAB },
                       },
                       "Tab");
}

TEST_F(MessageSequenceTest, TimerSendsWmTimer)
{
    const auto ticked = recordInLoop([](LoggedDialog& dialog) {
        HWND label = ::GetDlgItem(dialog.m_hWnd, kStaticId);
        ASSERT_EQ(SetTimer(label, kTimerId, 10, nullptr), kTimerId);
        ASSERT_TRUE(QTest::qWaitFor([] { return !messageLog().entries().empty(); }));
        KillTimer(label, kTimerId);
    });
    messageLog().check(ticked, { { "static", WM_TIMER, Expected::WParam, kTimerId } }, "a timer");
}

TEST_F(MessageSequenceTest, EscapeClosesTheDialog)
{
    CWnd* owner = makeOwner();
    const INT_PTR result = runDialog(owner, [&](LoggedDialog& dialog) {
        waitUntilShown(dialog);
        messageLog().clear();
        // The dialog manager takes Escape before the item sees it.
        QTest::keyPress(dialog.m_hWnd->widget->windowHandle(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    messageLog().check(messageLog().entries(), endOfModalLoop(IDCANCEL), "closing by Escape");
}

} // namespace
