// The gauge panel's two address labels, as the program makes them: bound by the panel's data exchange,
// sized to their texts, and handing their texts unchanged to the shell.

#include "LinkTestSupport.h"

#include "hyperlink/HyperLink.h"
#include "panel/VorandelMFCCircular2ExampleDlg.h"
#include "platform/win32/registry/Registry.h"
#include "platform/win32/shell/Shell.h"
#include "platform/win32/user/Resources.h"
#include "platform/win32/user/Window.h"
#include "res/Resource.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// What the labels hand to the shell is recorded; no registry key is there.
class PanelLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetShellExecuteHandler([this](const platform::ShellExecuteRequest& request) {
            opened.push_back(request.file);
            return 42u;
        });
        platform::SetRegistryView(std::make_unique<linktest::NoKeys>());
    }
    void TearDown() override
    {
        platform::SetShellExecuteHandler({});
        platform::SetRegistryView(nullptr);
    }

    std::vector<std::wstring> opened;
};

TEST_F(PanelLinksTest, LabelsAreBoundSizedToTheirTextsAndOpenTheirTexts)
{

    CVorandelMFCCircular2ExampleDlg panel;
    // The checks run inside the panel's modal loop; the panel ends whatever they find.
    const auto check = [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.m_hWnd->widget));
        const DialogTemplate* dialog = platform::Resources().dialog(IDD_GAUGE_PANEL);
        ASSERT_NE(dialog, nullptr);
        const platform::DialogUnits units = platform::DialogUnitsFor(*dialog);

        struct Label {
            int id;
            const wchar_t* text;
            int y;   // dialog units
        };
        for (const Label& expected : { Label { IDC_LINK_WEB, VORANDEL_WEB_ADDRESS, 342 }, Label { IDC_LINK_MAIL, VORANDEL_MAIL_ADDRESS, 356 } }) {
            SCOPED_TRACE(expected.id);
            HWND hwnd = GetDlgItem(panel.m_hWnd, expected.id);
            ASSERT_NE(hwnd, nullptr);
            const auto* link = dynamic_cast<CHyperLink*>(CWnd::FromHandlePermanent(hwnd));
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(HyperLinkProbe::target(*link), CString(expected.text));
            CString tip;
            HyperLinkProbe::tip(*link).GetText(tip, const_cast<CHyperLink*>(link), 1);
            EXPECT_EQ(tip, CString(expected.text));
            EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY);

            // Left and top where the template puts them; the size of the text in the underlined font.
            const SIZE extent = linktest::underlinedExtent(hwnd, panel.m_hWnd->font, expected.text);
            const QRect geometry = hwnd->widget->geometry();
            EXPECT_EQ(geometry.topLeft(), QPoint(units.toPixelsX(5), units.toPixelsY(expected.y)));
            EXPECT_EQ(geometry.size(), QSize(extent.cx, extent.cy));
            EXPECT_LT(geometry.width(), units.toPixelsX(196));

            QCursor::setPos(hwnd->widget->mapToGlobal(QPoint(3, 3)));
            QTest::mouseClick(hwnd->widget, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(opened, (std::vector<std::wstring> { L"www.vorandel.example", L"support@vorandel.example" }));
    };
    QTimer::singleShot(0, [&] {
        check();
        panel.EndDialog(IDOK);
    });
    EXPECT_EQ(panel.DoModal(), IDOK);
}

TEST_F(PanelLinksTest, TabReachesTheLabelsAfterTheGaugesAndEnterOrSpaceOpensOncePerPress)
{

    CVorandelMFCCircular2ExampleDlg panel;
    const auto focusedId = [] { return GetDlgCtrlID(GetFocus()); };
    const auto press = [](Qt::Key key, bool held) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyPress(target, key);
        // A held key repeats its press; only the first opens the target.
        for (int i = 0; held && i < 3; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(target, &repeat);
        }
        QTest::keyRelease(target, key);
        QCoreApplication::processEvents();
    };
    const auto check = [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.m_hWnd->widget));
        panel.m_hWnd->widget->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(focusedId(), IDC_GAUGE_FIRST);
        std::vector<int> stops;
        for (int i = 0; i < 26; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.push_back(focusedId());
        }
        // The 23 gauges after the first, the two labels, then round to the first gauge.
        EXPECT_EQ(std::vector<int>(stops.end() - 3, stops.end()), (std::vector<int> { IDC_LINK_WEB, IDC_LINK_MAIL, IDC_GAUGE_FIRST }));
        for (int i = 0; i < 23; ++i)
            EXPECT_EQ(stops[static_cast<size_t>(i)], IDC_GAUGE_FIRST + 1 + i);

        // Focused, a label is underlined; it opens once per press of Enter or Space, held or not.
        SetFocus(GetDlgItem(panel.m_hWnd, IDC_LINK_WEB));
        QCoreApplication::processEvents();
        ASSERT_EQ(focusedId(), IDC_LINK_WEB);
        HWND web = GetDlgItem(panel.m_hWnd, IDC_LINK_WEB);
        EXPECT_TRUE(web->font && web->font->font.underline());
        press(Qt::Key_Return, false);
        press(Qt::Key_Space, true);
        press(Qt::Key_Return, true);
        EXPECT_EQ(opened, std::vector<std::wstring>(3, L"www.vorandel.example"));
        EXPECT_TRUE(IsWindowVisible(panel.m_hWnd)) << "Enter on a label ended the panel";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusedId(), IDC_LINK_MAIL);
        EXPECT_FALSE(web->font && web->font->font.underline()) << "the underline stayed without the focus";
        // Enter on a gauge keeps its dialog meaning.
        SetFocus(GetDlgItem(panel.m_hWnd, IDC_GAUGE_FIRST));
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    QTimer::singleShot(0, [&] {
        check();
        if (IsWindowVisible(panel.m_hWnd))
            panel.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(panel.DoModal(), IDOK);
    EXPECT_EQ(opened.size(), 3u);
}

} // namespace
