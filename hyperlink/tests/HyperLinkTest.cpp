// The hyperlink label in a dialog on the offscreen platform, driven by the messages the system sends:
// the pointer is moved with QCursor, which the offscreen platform turns into mouse events.

#include "LinkTestSupport.h"

#include "hyperlink/HyperLink.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/kernel/Module.h"
#include "platform/win32/registry/Registry.h"
#include "platform/win32/shell/Shell.h"
#include "platform/win32/user/Painting.h"
#include "platform/win32/user/Resources.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr UINT kHostTemplate = 9100;
constexpr int kLinkId = 1024;
constexpr UINT_PTR kHoverTimer = 100;
constexpr COLORREF kLink = RGB(0, 0, 238);
constexpr COLORREF kVisited = RGB(85, 26, 139);
constexpr COLORREF kHover = RGB(255, 0, 0);
const QPoint kParked(0, 0);

const DialogTemplate& hostTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate d;
        d.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 200;
        d.cy = 60;
        d.caption = L"Link host";
        d.pointSize = 8;
        d.typeface = L"MS Shell Dlg";
        const auto item = [](DWORD style, short x, short y, short cx, short cy, int id, WORD atom, const wchar_t* text) {
            DialogItemTemplate each;
            each.style = style;
            each.x = x;
            each.y = y;
            each.cx = cx;
            each.cy = cy;
            each.id = id;
            each.classAtom = atom;
            each.text = text;
            return each;
        };
        // A button before the label takes the first focus, as the gauges do in the panel, so that the
        // label shows no focus unless a test gives it the focus.
        d.items.push_back(item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 40, 40, 14, IDOK, kButtonAtom, L"OK"));
        d.items.push_back(item(WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 5, 20, 150, 8, kLinkId, kStaticAtom, L"www.vorandel.example"));
        return d;
    }();
    return dialog;
}

// A label that counts the timer messages it is sent.
class CountingLink : public CHyperLink {
public:
    int timerTicks = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER)
            ++timerTicks;
        return CHyperLink::WindowProc(message, wParam, lParam);
    }
};

// A dialog holding one label bound by data exchange; the test's body runs inside its modal loop.
class HostDlg : public CDialog {
public:
    explicit HostDlg(std::function<void(HostDlg&)> body)
        : CDialog(kHostTemplate)
        , m_body(std::move(body))
    {
    }
    CountingLink m_link;

    HWND label() const { return m_link.m_hWnd; }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kLinkId, m_link);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        QTimer::singleShot(0, [this] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_hWnd->widget));
            // Each test starts with the pointer away from the dialog.
            QCursor::setPos(kParked);
            QCoreApplication::processEvents();
            m_body(*this);
            EndDialog(IDOK);
        });
        return TRUE;
    }

private:
    std::function<void(HostDlg&)> m_body;
};

void runInHost(const std::function<void(HostDlg&)>& body)
{
    platform::Resources().addDialog(kHostTemplate, &hostTemplate());
    HostDlg dlg(body);
    ASSERT_EQ(dlg.DoModal(), IDOK);
}

// Processes events until `done` or `ms` milliseconds have passed.
bool waitFor(const std::function<bool()>& done, int ms = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QPoint globalOf(HWND hwnd, int x, int y)
{
    return hwnd->widget->mapToGlobal(QPoint(x, y));
}

// Moves the pointer as the user would; the platform sends the mouse events that go with it.
void movePointer(const QPoint& global)
{
    QCursor::setPos(global);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The colour the label asks to be drawn in, as the static control learns it while painting.
COLORREF textColour(HWND label)
{
    HDC__ dc;
    const LRESULT brush = SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(dc.bkMode, TRANSPARENT);
    return dc.textColor;
}

bool underlined(HWND label)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    return font && font->logFont.lfUnderline;
}

bool hoverTimerRunning(HWND label)
{
    return IsWindow(label) && label->timers.count(kHoverTimer) != 0;
}


// Red, the link blue and the visited purple, told apart in antialiased text.
bool isRed(QRgb p) { return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90; }
bool isLinkBlue(QRgb p) { return qBlue(p) > 170 && qRed(p) < 90 && qGreen(p) < 90; }

struct Painted {
    int red = 0;
    int blue = 0;
    int longestRedRow = 0;    // the longest run of red pixels in one row: the underline's length
    int longestBlueRow = 0;
    bool cornersAreFace = false;
};

Painted paintOf(HWND label)
{
    const QImage image = label->widget->grab().toImage();
    Painted painted;
    for (int y = 0; y < image.height(); ++y) {
        int redRun = 0;
        int blueRun = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            redRun = isRed(p) ? redRun + 1 : 0;
            blueRun = isLinkBlue(p) ? blueRun + 1 : 0;
            painted.red += isRed(p);
            painted.blue += isLinkBlue(p);
            painted.longestRedRow = std::max(painted.longestRedRow, redRun);
            painted.longestBlueRow = std::max(painted.longestBlueRow, blueRun);
        }
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const QRgb faceRgb = qRgb(GetRValue(face), GetGValue(face), GetBValue(face));
    painted.cornersAreFace = image.pixel(0, 0) == faceRgb && image.pixel(image.width() - 1, 0) == faceRgb;
    return painted;
}

QRect windowRectInParent(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT topLeft { r.left, r.top };
    ScreenToClient(GetParent(hwnd), &topLeft);
    return QRect(topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top);
}

class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetShellExecuteHandler([this](const platform::ShellExecuteRequest& request) {
            opened.push_back(request.file);
            events.push_back("shell");
            const UINT code = shellCodes.empty() ? 42 : shellCodes.front();
            if (!shellCodes.empty())
                shellCodes.erase(shellCodes.begin());
            return code;
        });
        platform::SetRegistryView(std::make_unique<linktest::NoKeys>());
        platform::SetMessageBeepHandler([this](UINT type) { events.push_back("beep " + std::to_string(type)); });
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
            events.push_back("box " + std::to_string(request.type));
            boxTexts.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetShellExecuteHandler({});
        platform::SetRegistryView(nullptr);
        platform::SetMessageBeepHandler({});
        platform::SetMessageBoxHandler({});
        QToolTip::hideText();
    }

    // A click on the label as the user makes it, at a point inside.
    static void click(HWND label)
    {
        QTest::mouseClick(label->widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCoreApplication::processEvents();
    }

    std::vector<UINT> shellCodes;            // what the shell answers, in turn; then success
    std::vector<std::wstring> opened;
    std::vector<std::string> events;
    std::vector<std::wstring> boxTexts;
};

TEST_F(HyperLinkTest, SubclassingSizesTheLabelToItsText)
{
    struct Case {
        const char* what;
        DWORD style;
        int extraWidth;      // the window's width beyond the text's
        int extraHeight;
        int movedLeft;       // expected: where the left edge goes, and the final size beyond the text's
        int movedTop;
        int finalExtraWidth;
        int finalExtraHeight;
    };
    const Case cases[] = {
        { "left-aligned, larger than its text: shrinks to it, left and top kept", SS_LEFT, 40, 9, 0, 0, 0, 0 },
        { "left-aligned, smaller than its text: grows to it", SS_LEFT, -20, -3, 0, 0, 0, 0 },
        { "centred, odd difference: half of it truncated, one pixel over", SS_CENTER, 7, 0, 3, 0, 1, 0 },
        { "centred, narrower by an odd amount: grows evenly, truncated toward zero", SS_CENTER, -5, 0, -2, 0, -1, 0 },
        { "right-aligned: right edge kept", SS_RIGHT, 40, 4, 40, 0, 0, 0 },
        { "centre-image, taller than its text: keeps its middle", SS_LEFT | SS_CENTERIMAGE, 30, 21, 0, 10, 0, 1 },
        { "centre-image, even difference: exactly the text's height", SS_LEFT | SS_CENTERIMAGE, 30, 20, 0, 10, 0, 0 },
    };
    runInHost([&](HostDlg& dlg) {
        const std::wstring text = L"www.vorandel.example";
        HFONT dialogFont = dlg.m_hWnd->font;
        ASSERT_NE(dialogFont, nullptr);
        const SIZE extent = linktest::underlinedExtent(dlg.m_hWnd, dialogFont, text);
        ASSERT_GT(extent.cx, 40);
        ASSERT_GT(extent.cy, 5);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QRect before(10, 25, extent.cx + c.extraWidth, extent.cy + c.extraHeight);
            HWND hwnd = CreateWindowExW(0, kStaticClass, text.c_str(), WS_CHILD | WS_VISIBLE | c.style, before.x(), before.y(),
                                        before.width(), before.height(), dlg.m_hWnd, 2000);
            ASSERT_NE(hwnd, nullptr);
            SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
            {
                CHyperLink link;
                ASSERT_TRUE(link.SubclassWindow(hwnd));
                const QRect after = windowRectInParent(hwnd);
                EXPECT_EQ(after.left(), before.left() + c.movedLeft);
                EXPECT_EQ(after.top(), before.top() + c.movedTop);
                EXPECT_EQ(after.width(), extent.cx + c.finalExtraWidth);
                EXPECT_EQ(after.height(), extent.cy + c.finalExtraHeight);
                // The label keeps the dialog's font until the pointer first enters it.
                EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), dialogFont);
                DestroyWindow(hwnd);
            }
        }
    });
}

TEST_F(HyperLinkTest, TargetIsTheTextAndTheTooltipShowsIt)
{
    runInHost([&](HostDlg& dlg) {
        const CHyperLink& link = dlg.m_link;
        HWND label = dlg.label();
        EXPECT_EQ(HyperLinkProbe::target(link), CString(L"www.vorandel.example"));
        EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & SS_NOTIFY);
        EXPECT_EQ(textColour(label), kLink);
        EXPECT_FALSE(underlined(label));
        EXPECT_FALSE(hoverTimerRunning(label));

        // One tool with the target's text; it shows after the usual delay and goes with the pointer.
        const CToolTipCtrl& tip = HyperLinkProbe::tip(link);
        EXPECT_EQ(tip.GetToolCount(), 1);
        CString tipText;
        tip.GetText(tipText, const_cast<CHyperLink*>(&link), 1);
        EXPECT_EQ(tipText, CString(L"www.vorandel.example"));
        movePointer(globalOf(label, 6, 4));
        EXPECT_FALSE(QToolTip::isVisible());
        EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("www.vorandel.example"));
        movePointer(globalOf(dlg.m_hWnd, 2, 2));
        EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));

        // A label with neither text nor target stays empty.
        HWND empty = CreateWindowExW(0, kStaticClass, L"", WS_CHILD | WS_VISIBLE, 10, 60, 50, 13, dlg.m_hWnd, 2001);
        CHyperLink emptyLink;
        ASSERT_TRUE(emptyLink.SubclassWindow(empty));
        EXPECT_TRUE(HyperLinkProbe::target(emptyLink).IsEmpty());
        EXPECT_EQ(GetWindowTextLengthW(empty), 0);
        DestroyWindow(empty);
    });
}

// The desktop style with a short tooltip delay, so that a tip's whole life fits in a test.
class ShortTipStyle final : public QProxyStyle {
public:
    static constexpr int kDelayMs = 40;
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        return hint == SH_ToolTip_WakeUpDelay ? kDelayMs : QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST_F(HyperLinkTest, TooltipGoesAfterTenTimesItsDelayAndComesBackOnlyAfterTheNextEntry)
{
    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(new ShortTipStyle(QStyleFactory::create(styleName)));
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        // Timed from before the pointer enters: the tip waits its delay, then stays ten times as long.
        QElapsedTimer entered;
        entered.start();
        movePointer(globalOf(label, 6, 4));
        ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
        EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }, 5000));
        EXPECT_GE(entered.elapsed(), 11 * ShortTipStyle::kDelayMs);

        // Moving about inside the label does not bring it back ...
        movePointer(globalOf(label, 12, 5));
        EXPECT_FALSE(waitFor([] { return QToolTip::isVisible(); }, 6 * ShortTipStyle::kDelayMs));
        // ... leaving and coming back does.
        movePointer(globalOf(dlg.m_hWnd, 2, 2));
        waitFor([] { return false; }, 3 * ShortTipStyle::kDelayMs);
        movePointer(globalOf(label, 6, 4));
        EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
    });
    QApplication::setStyle(QStyleFactory::create(styleName));
}

TEST_F(HyperLinkTest, EnteringTurnsRedAndUnderlinedAtOnceAndTheNextTickNoticesLeaving)
{
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        const Painted idle = paintOf(label);
        EXPECT_GT(idle.blue, 20);
        EXPECT_EQ(idle.red, 0);
        EXPECT_TRUE(idle.cornersAreFace);

        movePointer(globalOf(label, 6, 4));
        EXPECT_TRUE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_EQ(textColour(label), kHover);
        EXPECT_TRUE(underlined(label));
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), HyperLinkProbe::underlinedFont(dlg.m_link));
        EXPECT_TRUE(hoverTimerRunning(label));
        const Painted hover = paintOf(label);
        EXPECT_EQ(hover.blue, 0);
        EXPECT_GT(hover.red, 20);
        // The underline: one row of red nearly as long as the text.
        EXPECT_GT(hover.longestRedRow, label->widget->width() * 9 / 10);
        EXPECT_TRUE(hover.cornersAreFace);

        // The pointer leaves: the label hears of it from its next tick, and only then.
        const int ticks = dlg.m_link.timerTicks;
        QElapsedTimer clock;
        clock.start();
        movePointer(globalOf(dlg.m_hWnd, 2, 2));
        ASSERT_TRUE(waitFor([&] { return dlg.m_link.timerTicks > ticks; }));
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_FALSE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), HyperLinkProbe::plainFont(dlg.m_link));
        EXPECT_FALSE(underlined(label));
        EXPECT_EQ(textColour(label), kLink);
        EXPECT_FALSE(hoverTimerRunning(label));
        const Painted left = paintOf(label);
        EXPECT_EQ(left.red, 0);
        EXPECT_GT(left.blue, 20);
        EXPECT_LT(left.longestBlueRow, label->widget->width() / 2);

        // No timer runs while the pointer is elsewhere.
        const int after = dlg.m_link.timerTicks;
        QTest::qWait(250);
        EXPECT_EQ(dlg.m_link.timerTicks, after);
    });
}

TEST_F(HyperLinkTest, ClickWhileHoveringKeepsTheUnderlineUntilThePointerMoves)
{
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        movePointer(globalOf(label, 6, 4));
        click(label);
        ASSERT_EQ(opened, std::vector<std::wstring> { L"www.vorandel.example" });
        EXPECT_TRUE(HyperLinkProbe::wasOpened(dlg.m_link));
        EXPECT_FALSE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_EQ(textColour(label), kVisited);
        EXPECT_TRUE(underlined(label));
        EXPECT_TRUE(hoverTimerRunning(label));
        EXPECT_TRUE(events == std::vector<std::string> { "shell" });

        // A tick with the pointer still inside changes nothing.
        const int ticks = dlg.m_link.timerTicks;
        ASSERT_TRUE(waitFor([&] { return dlg.m_link.timerTicks > ticks; }));
        EXPECT_EQ(textColour(label), kVisited);
        EXPECT_TRUE(underlined(label));

        movePointer(globalOf(label, 9, 5));
        EXPECT_TRUE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_EQ(textColour(label), kHover);
        EXPECT_TRUE(hoverTimerRunning(label));

        movePointer(globalOf(dlg.m_hWnd, 2, 2));
        ASSERT_TRUE(waitFor([&] { return !hoverTimerRunning(label); }));
        EXPECT_EQ(textColour(label), kVisited);
        EXPECT_FALSE(underlined(label));
    });
}

TEST_F(HyperLinkTest, DoubleClickOpensTheTargetOnce)
{
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        movePointer(globalOf(label, 6, 4));
        click(label);
        EXPECT_EQ(opened.size(), 1u);

        // The second press of a double-click reaches a widget as a double-click event, then the
        // release follows: the label opens its target for the first press only.
        opened.clear();
        click(label);
        QTest::mouseDClick(label->widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::mouseRelease(label->widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, std::vector<std::wstring> { L"www.vorandel.example" });
        EXPECT_TRUE(HyperLinkProbe::wasOpened(dlg.m_link));
    });
}

TEST_F(HyperLinkTest, EnterAndLeaveEventsAloneTrackThePointer)
{
    // As on Wayland: the pointer comes straight onto the label and leaves the window from it, with
    // no mouse move in between and no way to ask the desktop where the pointer is. The desktop's
    // pointer stays parked away from the dialog throughout, so only the window's events can tell.
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        const QPoint local(6, 4);
        QEnterEvent enter(local, local, label->widget->mapToGlobal(local));
        QApplication::sendEvent(label->widget, &enter);
        EXPECT_TRUE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_TRUE(underlined(label));
        EXPECT_EQ(textColour(label), kHover);
        // The hover timer's ticks find the pointer where the enter event put it.
        const int ticks = dlg.m_link.timerTicks;
        ASSERT_TRUE(waitFor([&] { return dlg.m_link.timerTicks >= ticks + 2; }));
        EXPECT_TRUE(HyperLinkProbe::pointerOver(dlg.m_link));

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(dlg.m_hWnd->widget, &leave);
        ASSERT_TRUE(waitFor([&] { return !hoverTimerRunning(label); }));
        EXPECT_FALSE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_FALSE(underlined(label));
        EXPECT_EQ(textColour(label), kLink);
    });
}

TEST_F(HyperLinkTest, TimerOfAnotherIdChangesNothingInsideAndLeavesOutside)
{
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        movePointer(globalOf(label, 6, 4));
        // Posted, so that the message loop records the pointer's position as it retrieves it.
        const int ticks = dlg.m_link.timerTicks;
        PostMessageW(label, WM_TIMER, 7, 0);
        ASSERT_TRUE(waitFor([&] { return dlg.m_link.timerTicks > ticks; }));
        EXPECT_TRUE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_TRUE(underlined(label));
        EXPECT_TRUE(hoverTimerRunning(label));
        EXPECT_EQ(textColour(label), kHover);

        // The last message retrieved had the pointer outside: any tick then ends the hover state.
        movePointer(globalOf(dlg.m_hWnd, 2, 2));
        SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(6, 4));
        ASSERT_TRUE(HyperLinkProbe::pointerOver(dlg.m_link));
        SendMessageW(label, WM_TIMER, 7, 0);
        EXPECT_FALSE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_FALSE(hoverTimerRunning(label));
        EXPECT_FALSE(underlined(label));
    });
}

TEST_F(HyperLinkTest, SuccessShowsVisitedAndAFailureAfterItBeepsExplainsAndShowsTheLinkColourAgain)
{
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        shellCodes = { 42, SE_ERR_NOASSOC, 42 };
        movePointer(globalOf(label, 6, 4));
        click(label);
        EXPECT_EQ(textColour(label), kVisited);

        click(label);
        EXPECT_FALSE(HyperLinkProbe::wasOpened(dlg.m_link));
        EXPECT_EQ(textColour(label), kLink);
        EXPECT_EQ(events, (std::vector<std::string> { "shell", "shell", "beep 48", "box 48" }));
        ASSERT_EQ(boxTexts.size(), 1u);
        EXPECT_EQ(boxTexts[0], L"Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");

        // The label stays usable: the next click tries again from the start.
        click(label);
        EXPECT_TRUE(HyperLinkProbe::wasOpened(dlg.m_link));
        EXPECT_EQ(textColour(label), kVisited);
        EXPECT_EQ(opened.size(), 3u);
    });
}

// The painted pixel of a label that stands out most from the face: the colour of the text's core.
QRgb strongestInk(HWND label)
{
    const QImage image = label->widget->grab().toImage();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    QRgb strongest = image.pixel(0, 0);
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double contrast = platform::ContrastRatio(RGB(qRed(p), qGreen(p), qBlue(p)), face);
            if (contrast > best) {
                best = contrast;
                strongest = p;
            }
        }
    }
    return strongest;
}

// Two colours that differ by no more than text's antialiasing does at the core of a stroke.
bool nearly(COLORREF a, COLORREF b)
{
    const auto close = [](int x, int y) { return std::abs(x - y) <= 12; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

TEST_F(HyperLinkTest, LinkColoursAreExactOnLightPalettesAndReadableOnDarkOnes)
{
    struct Case {
        const char* what;
        QColor face;
        QColor text;
        bool dark;
    };
    const Case cases[] = {
        { "Fusion light", QColor(0xEF, 0xEF, 0xEF), Qt::black, false },
        { "Breeze light", QColor(0xEF, 0xF0, 0xF1), QColor(0x23, 0x26, 0x27), false },
        { "Fusion dark", QColor(0x35, 0x35, 0x35), Qt::white, true },
        { "Breeze dark", QColor(0x31, 0x36, 0x3B), QColor(0xFC, 0xFC, 0xFC), true },
        { "Adwaita dark", QColor(0x24, 0x24, 0x24), Qt::white, true },
    };
    const QPalette original = QApplication::palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPalette palette = original;
        palette.setColor(QPalette::Window, c.face);
        palette.setColor(QPalette::WindowText, c.text);
        QApplication::setPalette(palette);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        for (const COLORREF specified : { kLink, kVisited, kHover }) {
            const COLORREF drawn = platform::ReadableTextColor(specified, face);
            if (!c.dark) {
                EXPECT_EQ(drawn, specified);
                continue;
            }
            EXPECT_GE(platform::ContrastRatio(drawn, face), 4.5);
            // Lightened no further than needed: a margin over 4.5:1 for the smoothed strokes, far
            // short of white.
            EXPECT_LT(platform::ContrastRatio(drawn, face), 5.5);
            // The hue leads: blue stays bluer than red, red redder than green, purple bluer than green.
            EXPECT_EQ(GetBValue(drawn) > GetRValue(drawn), GetBValue(specified) > GetRValue(specified));
            EXPECT_EQ(GetRValue(drawn) > GetGValue(drawn), GetRValue(specified) > GetGValue(specified));
            std::printf("%s: 0x%06lX drawn as 0x%06lX, %.2f:1 (was %.2f:1)\n", c.what, static_cast<unsigned long>(specified),
                        static_cast<unsigned long>(drawn), platform::ContrastRatio(drawn, face),
                        platform::ContrastRatio(specified, face));
        }
        // The label's paint draws those colours: its strongest ink in each state is theirs. On a
        // dark palette the rendered strokes themselves, smoothed small text, reach 4.5:1.
        runInHost([&](HostDlg& dlg) {
            HWND label = dlg.label();
            const auto painted = [&](const char* state) {
                label->widget->repaint();
                const QRgb p = strongestInk(label);
                const COLORREF ink = RGB(qRed(p), qGreen(p), qBlue(p));
                if (c.dark) {
                    EXPECT_GE(platform::ContrastRatio(ink, face), 4.5) << state << " strokes";
                    std::printf("%s %s: strokes at %.2f:1\n", c.what, state, platform::ContrastRatio(ink, face));
                }
                return ink;
            };
            EXPECT_TRUE(nearly(painted("link"), platform::ReadableTextColor(kLink, face)));
            movePointer(globalOf(label, 6, 4));
            EXPECT_TRUE(nearly(painted("hover"), platform::ReadableTextColor(kHover, face)));
            click(label);
            movePointer(globalOf(dlg.m_hWnd, 2, 2));
            ASSERT_TRUE(waitFor([&] { return !hoverTimerRunning(label); }));
            EXPECT_TRUE(nearly(painted("visited"), platform::ReadableTextColor(kVisited, face)));
        });
    }
    QApplication::setPalette(original);
}

TEST_F(HyperLinkTest, PointerIsTheDesktopsHandOverTheLabel)
{
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        const HCURSOR hand = HyperLinkProbe::handCursor(dlg.m_link);
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->shape, Qt::PointingHandCursor);
        movePointer(globalOf(label, 6, 4));
        EXPECT_EQ(GetCursor(), hand);
        EXPECT_EQ(label->widget->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    });
}

TEST_F(HyperLinkTest, WithoutTheHandCursorThePointerKeepsItsShape)
{
    platform::RemoveStandInModule(L"winhlp32.exe");
    runInHost([&](HostDlg& dlg) {
        HWND label = dlg.label();
        EXPECT_EQ(HyperLinkProbe::handCursor(dlg.m_link), nullptr);
        movePointer(globalOf(dlg.m_hWnd, 2, 2));
        const HCURSOR before = GetCursor();
        movePointer(globalOf(label, 6, 4));
        EXPECT_TRUE(HyperLinkProbe::pointerOver(dlg.m_link));
        EXPECT_EQ(GetCursor(), before);
        EXPECT_FALSE(label->widget->testAttribute(Qt::WA_SetCursor));
        EXPECT_EQ(SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), FALSE);
        EXPECT_EQ(GetCursor(), before);
    });
    platform::InstallStandInModule(L"winhlp32.exe", platform::StandInModule { { { 106u, Qt::PointingHandCursor } } });
}

} // namespace
