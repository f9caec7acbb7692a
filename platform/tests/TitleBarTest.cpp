// A captioned window on a compositor where Qt draws the title bar grows to fit its title, with its
// contents kept in the middle. Runs on a Wayland compositor (tests/e2e/wayland_title_e2e.sh).

#include "platform/win32/user/LayerWidget.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

struct Case {
    const wchar_t* title;
    int width;
    // Whether the title is expected to need more than `width`.
    bool grows;
};

class TitleBar : public ::testing::TestWithParam<Case> {};

TEST_P(TitleBar, AWindowIsAtLeastAsWideAsItsTitleNeeds)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        GTEST_SKIP() << "needs a Wayland compositor";
    const Case c = GetParam();
    HWND dialog = CreateWindowExW(0, kDialogClass, c.title, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                  0, 0, c.width, 120, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    HWND child = CreateWindowExW(0, kStaticClass, L"text", WS_CHILD | WS_VISIBLE, 10, 20, 60, 16, dialog, 1);
    ASSERT_NE(child, nullptr);
    ShowWindow(dialog, SW_SHOW);

    QWidget* widget = dialog->widget;
    QElapsedTimer waited;
    waited.start();
    // Waits for the title bar and for a change of width, both of which come with later events. A
    // window that does not grow keeps its width, so that row waits the full three seconds, which
    // also gives an unwanted growth time to show.
    while (waited.elapsed() < 3000 && (widget->windowHandle()->frameMargins().top() == 0 || widget->width() == c.width))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const int bar = widget->windowHandle()->frameMargins().top();
    if (bar == 0) {
        // GTEST_SKIP returns at once, so the dialog has to be destroyed first.
        DestroyWindow(dialog);
        GTEST_SKIP() << "the compositor draws the window frame";
    }

    const int needed = platform::TitleBarWidthFor(QString::fromWCharArray(c.title), QGuiApplication::font(), bar);
    EXPECT_GE(widget->width(), needed);
    EXPECT_EQ(widget->height(), 120);
    if (c.grows) {
        EXPECT_EQ(widget->width(), needed);
        // The child moves right by half the added width, rounded down: if 301 were needed, 10 +
        // (301 - 200) / 2 gives 60.
        EXPECT_EQ(child->widget->x(), 10 + (needed - c.width) / 2) << "the contents stay in the middle";
    } else {
        EXPECT_EQ(widget->width(), c.width);
        EXPECT_EQ(child->widget->x(), 10);
    }
    // Growth is sideways alone, so the child keeps its distance from the top.
    EXPECT_EQ(child->widget->y(), 20);
    DestroyWindow(dialog);
}

// One title too long for its window and one with room to spare, to cover both branches.
INSTANTIATE_TEST_SUITE_P(Titles, TitleBar,
                         ::testing::Values(Case {L"About Vorandel MFC Circular 2 Example", 200, true},
                                           Case {L"About", 600, false}));

} // namespace
