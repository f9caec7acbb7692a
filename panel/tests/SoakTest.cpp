// A long run of the panel with its real gauges: ticks as fast as the test can deliver them, painting
// as it goes. The animator keeps its invariants at every tick and the resident memory stays flat.

#include "gaugectl/control/GaugeControl.h"
#include "panel/VorandelMFCCircular2ExampleDlg.h"
#include "platform/mfc/WinApp.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

struct PanelProbe {
    static const CNeedleAnimator& animator(const CVorandelMFCCircular2ExampleDlg& dlg) { return dlg.m_animator; }
};

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long residentKib()
{
    // The second field of statm is the resident size in pages.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident))
        resident = 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int soakTicks()
{
    if (const char* ticks = std::getenv("VORANDEL_SOAK_TICKS"))
        return static_cast<int>(std::strtol(ticks, nullptr, 10));
    // Under the address sanitizer every allocation costs many times more; the invariants are still
    // walked, memory is measured only in the plain build.
    return kSanitized ? 10000 : 100000;
}

TEST(PanelSoak, HundredThousandTicksKeepTheWalkInBoundsAndMemoryFlat)
{
    gaugectl::RegisterGaugeControl();
    CWinApp app;
    CVorandelMFCCircular2ExampleDlg panel;
    app.m_pMainWnd = &panel;
    const int ticks = soakTicks();
    int checked = 0;
    long afterWarmUp = 0;
    long atEnd = 0;
    QTimer::singleShot(0, [&] {
        const CNeedleAnimator& a = PanelProbe::animator(panel);
        for (int i = 0; i < ticks; ++i) {
            const double target = a.m_dTarget;
            const int rising = a.m_bRising;
            panel.SendMessage(WM_TIMER, 1, 0);
            // The value stays in the target range and never passes the target it moves to.
            ASSERT_GE(a.m_dCurrent, 0.0) << "tick " << i;
            ASSERT_LE(a.m_dCurrent, 98.0) << "tick " << i;
            if (a.m_dTarget == target)
                ASSERT_TRUE(rising ? a.m_dCurrent <= target : a.m_dCurrent >= target) << "tick " << i;
            else
                ASSERT_EQ(a.m_dCurrent, target) << "tick " << i;
            ++checked;
            // Paint the panel as the screen would between ticks, and let other events through.
            if (i % 10 == 0) {
                panel.m_hWnd->widget->repaint();
                QCoreApplication::processEvents();
            }
            if (i == 1000)
                afterWarmUp = residentKib();
        }
        atEnd = residentKib();
        panel.EndDialog(IDOK);
    });
    EXPECT_EQ(panel.DoModal(), IDOK);
    app.m_pMainWnd = nullptr;
    EXPECT_EQ(checked, ticks);
    if (!kSanitized && ticks >= 100000) {
        std::printf("resident memory: %ld KiB after 1,000 ticks, %ld KiB after %d\n", afterWarmUp, atEnd, ticks);
        EXPECT_LT(atEnd - afterWarmUp, 1024) << "resident memory grew by " << (atEnd - afterWarmUp) << " KiB";
    }
}

} // namespace
