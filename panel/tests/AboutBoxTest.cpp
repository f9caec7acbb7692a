// The About item of the panel's system menu and the About box, with the real panel and its real gauge
// controls. The panel runs modally as in the program; each test drives it from inside its modal loop,
// and the About box from inside the nested loop it runs in.

#include "gaugectl/control/GaugeControl.h"
#include "gaugectl/core/GaugeWidget.h"
#include "panel/VorandelMFCCircular2ExampleDlg.h"
#include "platform/mfc/Static.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/KeyboardMove.h"
#include "platform/win32/user/MenuManager.h"
#include "platform/win32/user/Resources.h"
#include "platform/win32/user/Window.h"
#include "res/Resource.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kAboutItemText = L"&About Vorandel MFC Circular 2 Example...";
const QString kAboutCaption = QStringLiteral("About Vorandel MFC Circular 2 Example");

// The visible top-level window with this caption, or nullptr.
HWND visibleWindowTitled(const QString& caption)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == caption) {
            if (HWND hwnd = platform::WindowFromWidget(widget))
                return hwnd;
        }
    }
    return nullptr;
}

HWND aboutBox()
{
    return visibleWindowTitled(kAboutCaption);
}

// Where Qt delivers a window's keys: its focus item, or the window itself.
QWidget* keyTarget(HWND window)
{
    QWidget* focus = window->widget->focusWidget();
    return focus ? focus : window->widget;
}

std::wstring windowText(HWND hwnd)
{
    wchar_t buffer[260];
    GetWindowTextW(hwnd, buffer, 260);
    return buffer;
}

std::wstring menuText(HMENU menu, UINT position)
{
    wchar_t buffer[260];
    GetMenuStringW(menu, position, buffer, 260, MF_BYPOSITION);
    return buffer;
}

QRect windowRect(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Pixels of text in an image of a static: those darker than the face behind it.
int inkOf(const QImage& image)
{
    const QRgb face = image.pixel(image.width() - 1, image.height() - 1);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) + 24 < qGray(face);
    }
    return ink;
}

// The ink of a static's text drawn as the static draws it, left-aligned and wrapped at its width,
// but with no bottom edge to cut it off.
int inkWithRoom(HWND text)
{
    const QSize box = text->widget->size();
    QImage image(box.width(), box.height() * 4, QImage::Format_RGB32);
    image.fill(text->widget->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setFont(text->font->font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), image.size()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                     QString::fromStdWString(windowText(text)));
    painter.end();
    return inkOf(image);
}

// Runs `during` from inside the About box's modal loop, once a command opens it: the check runs from
// the event loop and, for `attempts` tries 10 ms apart, looks for the box. What it sees is recorded;
// afterwards the box is closed with OK unless `during` closed it.
struct AboutVisit {
    HWND box = nullptr;
    std::function<void(HWND)> during;

    void arm(int attempts = 1)
    {
        QTimer::singleShot(attempts == 1 ? 0 : 10, [this, attempts] {
            box = aboutBox();
            if (!box) {
                if (attempts > 1)
                    arm(attempts - 1);
                return;
            }
            if (during)
                during(box);
            if (IsWindow(box) && IsWindowVisible(box))
                SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
};

// Sends a system command to the panel and reports whether it opened the About box.
bool systemCommandOpensAbout(HWND panel, WPARAM command, std::function<void(HWND)> during = {})
{
    AboutVisit visit { nullptr, std::move(during) };
    visit.arm();
    // As chosen with the mouse: with the keyboard (lParam 0) Move would wait for its keys.
    SendMessageW(panel, WM_SYSCOMMAND, command, MAKELPARAM(100, 100));
    // Without a box the check runs in the panel's own loop.
    QCoreApplication::processEvents();
    return visit.box != nullptr;
}

// Closes the active popup menu from inside its own loop, after `inspect` has looked at it.
void closePopupWhenShown(std::function<void(QMenu*)> inspect, bool* shown)
{
    QTimer::singleShot(50, [inspect = std::move(inspect), shown] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        *shown = popup != nullptr;
        if (!popup)
            return;
        if (inspect)
            inspect(popup);
        if (popup->isVisible())
            popup->close();
    });
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gaugectl::RegisterGaugeControl();
        app.m_pszAppName = L"Vorandel MFC Circular 2 Example";
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        platform::Resources().addString(IDS_ABOUTBOX, kAboutItemText);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the panel modally as start-up does; `during` runs inside its modal loop once it is up.
    INT_PTR runPanel(std::function<void(HWND)> during)
    {
        CVorandelMFCCircular2ExampleDlg panel;
        app.m_pMainWnd = &panel;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            if (!IsWindow(panel.m_hWnd))
                return;
            during(panel.m_hWnd);
            // A panel that `during` ended is hidden already and keeps its own result.
            if (IsWindowVisible(panel.m_hWnd))
                panel.EndDialog(IDOK);
        });
        const INT_PTR result = panel.DoModal();
        app.m_pMainWnd = nullptr;
        return result;
    }

    CWinApp app;
};

TEST_F(AboutBoxTest, SystemMenuEndsWithSeparatorAndTheAboutItem)
{
    runPanel([](HWND panel) {
        HMENU menu = GetSystemMenu(panel, FALSE);
        ASSERT_NE(menu, nullptr);
        // A dialog frame without minimise or maximise box offers moving and closing only.
        ASSERT_EQ(GetMenuItemCount(menu), 4);
        EXPECT_EQ(GetMenuItemID(menu, 0), SC_MOVE);
        EXPECT_EQ(GetMenuItemID(menu, 1), SC_CLOSE);
        EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
        EXPECT_EQ(GetMenuItemID(menu, 3), IDM_ABOUTBOX);
        EXPECT_EQ(menuText(menu, 3), kAboutItemText);
        EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR), 0u);
    });
}

TEST_F(AboutBoxTest, MissingOrEmptyStringAppendsNothing)
{
    const std::function<void()> withoutString[] = {
        [] { platform::Resources().removeString(IDS_ABOUTBOX); },
        [] { platform::Resources().addString(IDS_ABOUTBOX, L""); },
    };
    for (const auto& change : withoutString) {
        change();
        bool opened = true;
        runPanel([&](HWND panel) {
            HMENU menu = GetSystemMenu(panel, FALSE);
            ASSERT_EQ(GetMenuItemCount(menu), 2);
            EXPECT_EQ(GetMenuItemID(menu, 1), SC_CLOSE);
            // The command still opens the box: only the item is missing.
            opened = systemCommandOpensAbout(panel, IDM_ABOUTBOX);
        });
        EXPECT_TRUE(opened);
        platform::Resources().addString(IDS_ABOUTBOX, kAboutItemText);
    }
}

TEST_F(AboutBoxTest, SystemCommandsAreRoutedByTheirHighTwelveBits)
{
    struct Case {
        WPARAM command;
        bool opensAbout;
    };
    const Case cases[] = {
        { 0x0010, true },  { 0x0013, true },   { 0x001F, true },
        { 0x0020, false }, { 0x0000, false },  { 0xF010, false }, { 0xF012, false },
    };
    runPanel([&](HWND panel) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            EXPECT_EQ(systemCommandOpensAbout(panel, c.command), c.opensAbout);
            EXPECT_TRUE(IsWindowVisible(panel));
            EXPECT_TRUE(IsWindowEnabled(panel));
        }
    });
}

TEST_F(AboutBoxTest, CloseCommandEndsThePanelWithCancelAndOpensNothing)
{
    bool opened = true;
    const INT_PTR result = runPanel([&](HWND panel) {
        opened = systemCommandOpensAbout(panel, SC_CLOSE);
        // WM_CLOSE gives IDCANCEL through a posted command; let it arrive.
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(opened);
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(AboutBoxTest, AboutBoxHasItsFourItemsAtTheirTemplatePositions)
{
    const DialogTemplate* about = platform::Resources().dialog(IDD_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    const platform::DialogUnits units = platform::DialogUnitsFor(*about);
    runPanel([&](HWND panel) {
        systemCommandOpensAbout(panel, IDM_ABOUTBOX, [&](HWND box) {
            EXPECT_EQ(GetParent(box), panel);
            RECT client;
            GetClientRect(box, &client);
            EXPECT_EQ(client.right, units.toPixelsX(170));
            EXPECT_EQ(client.bottom, units.toPixelsY(62));

            const std::vector<HWND> items = platform::ChildWindows(box);
            ASSERT_EQ(items.size(), 4u);
            struct Expected {
                int id, x, y, cx, cy;
                DWORD style;
                const wchar_t* className;
            };
            // The icon static takes the size of its icon; the others keep their template sizes.
            const Expected expected[] = {
                { -1, 14, 14, -1, -1, 0x50000003, kStaticClass },
                { -1, 42, 14, 114, 16, 0x50020080, kStaticClass },
                { -1, 42, 30, 114, 8, 0x50020000, kStaticClass },
                { IDOK, 113, 41, 50, 14, 0x50030001, kButtonClass },
            };
            for (size_t i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(i);
                const Expected& e = expected[i];
                HWND item = items[i];
                EXPECT_EQ(GetDlgCtrlID(item), e.id);
                EXPECT_EQ(item->className, e.className);
                EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(item, GWL_STYLE)), e.style);
                const QRect geometry = item->widget->geometry();
                EXPECT_EQ(geometry.topLeft(), QPoint(units.toPixelsX(e.x), units.toPixelsY(e.y)));
                if (e.cx >= 0) {
                    EXPECT_EQ(geometry.size(), QSize(units.toPixelsX(e.cx), units.toPixelsY(e.cy)));
                }
            }

            // The icon static shows the application icon at the system's icon size.
            EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(items[0], STM_GETICON, 0, 0)),
                      LoadIconW(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME)));
            EXPECT_EQ(items[0]->widget->size(), QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
            EXPECT_EQ(windowText(items[1]), L"Vorandel MFC Circular 2 Example, Version 1.0");
            EXPECT_EQ(windowText(items[3]), L"OK");

            // The copyright notice is one line that fits its static in the dialog's font.
            const std::wstring notice = windowText(items[2]);
            EXPECT_NE(notice.find(L'\u00A9'), std::wstring::npos);
            const QFontMetrics metrics(items[2]->font->font);
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdWString(notice)), items[2]->widget->width());
            EXPECT_LE(metrics.height(), items[2]->widget->height());

            // Both texts show whole: their statics hold all the ink that the same text has when it
            // is drawn with room to spare.
            for (HWND text : { items[1], items[2] }) {
                SCOPED_TRACE(QString::fromStdWString(windowText(text)).toStdString());
                const int shown = inkOf(text->widget->grab().toImage());
                EXPECT_GT(shown, 100);
                EXPECT_GE(shown, inkWithRoom(text) * 97 / 100);
            }

            // The default button has the focus within the box, as the first item in tab order.
            EXPECT_EQ(box->widget->focusWidget(), items[3]->widget);
        });
    });
}

TEST_F(AboutBoxTest, AboutBoxIsCentredOverThePanelWhichTakesNoInputMeanwhile)
{
    runPanel([](HWND panel) {
        bool opened = systemCommandOpensAbout(panel, IDM_ABOUTBOX, [panel](HWND box) {
            EXPECT_FALSE(IsWindowEnabled(panel));
            const QPoint offset = windowRect(box).center() - windowRect(panel).center();
            EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << ", " << offset.y();

            // A right click on the panel shows no menu, and its close button does not close it.
            bool menuShown = true;
            closePopupWhenShown({}, &menuShown);
            QTest::mouseClick(panel->widget->windowHandle(), Qt::RightButton, {}, QPoint(200, 150));
            QTest::qWait(100);
            EXPECT_FALSE(menuShown);
            panel->widget->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(IsWindowVisible(panel));
            EXPECT_TRUE(IsWindowVisible(box));
        });
        EXPECT_TRUE(opened);
        EXPECT_TRUE(IsWindowEnabled(panel));
    });
}

TEST_F(AboutBoxTest, NeedlesKeepMovingWhileTheAboutBoxIsOpen)
{
    runPanel([](HWND panel) {
        std::vector<const gaugectl::GaugeWidget*> gauges;
        for (const QWidget* child : panel->widget->findChildren<QWidget*>()) {
            if (const auto* gauge = dynamic_cast<const gaugectl::GaugeWidget*>(child))
                gauges.push_back(gauge);
        }
        ASSERT_EQ(gauges.size(), 24u);
        systemCommandOpensAbout(panel, IDM_ABOUTBOX, [&](HWND) {
            const double before = gauges.front()->value();
            QTest::qWait(450);
            const double after = gauges.front()->value();
            EXPECT_NE(before, after);
            // All twenty-four move together.
            for (const gaugectl::GaugeWidget* gauge : gauges)
                EXPECT_EQ(gauge->value(), after);
        });
    });
}

TEST_F(AboutBoxTest, EveryCommandShowsAFreshBox)
{
    runPanel([](HWND panel) {
        HWND first = nullptr;
        systemCommandOpensAbout(panel, IDM_ABOUTBOX, [&](HWND box) {
            first = box;
            SetWindowTextW(platform::ChildWindows(box)[1], L"changed");
        });
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(IsWindow(first));   // gone with its command
        systemCommandOpensAbout(panel, IDM_ABOUTBOX, [](HWND box) {
            EXPECT_EQ(windowText(platform::ChildWindows(box)[1]), L"Vorandel MFC Circular 2 Example, Version 1.0");
        });
    });
}

TEST_F(AboutBoxTest, OkEnterEscapeAndTheCloseCommandsCloseTheBox)
{
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        { "OK button", [](HWND box) { QTest::mouseClick(platform::ChildWindows(box)[3]->widget, Qt::LeftButton); } },
        { "Enter", [](HWND box) { QTest::keyClick(keyTarget(box), Qt::Key_Return); } },
        { "Escape", [](HWND box) { QTest::keyClick(keyTarget(box), Qt::Key_Escape); } },
        { "close button", [](HWND box) { box->widget->close(); } },
        { "system menu Close", [](HWND box) { SendMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); } },
    };
    // Plain pair members rather than structured bindings: clang 14 cannot capture a binding.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        const auto& close = way.second;
        runPanel([&close](HWND panel) {
            bool closed = false;
            systemCommandOpensAbout(panel, IDM_ABOUTBOX, [&](HWND box) {
                close(box);
                // The close command arrives as a posted message.
                QCoreApplication::processEvents();
                closed = !IsWindow(box) || !IsWindowVisible(box);
            });
            EXPECT_TRUE(closed);
            EXPECT_EQ(aboutBox(), nullptr);
            EXPECT_TRUE(IsWindowEnabled(panel));
            EXPECT_TRUE(IsWindowVisible(panel));
        });
    }
}

TEST_F(AboutBoxTest, KeysReachTheBoxWhileTheApplicationStillCallsThePanelActive)
{
    // The window system may hand the box its keys before the application has moved its idea of
    // the active window off the panel: the keys go to the box's focus item all the same.
    runPanel([](HWND panel) {
        bool closed = false;
        systemCommandOpensAbout(panel, IDM_ABOUTBOX, [&](HWND box) {
            panel->widget->activateWindow();
            QCoreApplication::processEvents();
            QWidget* stale = QApplication::focusWidget();
            ASSERT_TRUE(stale && stale->window() == panel->widget) << "the panel did not become the active window";
            QTest::keyClick(keyTarget(box), Qt::Key_Return);
            QCoreApplication::processEvents();
            closed = !IsWindow(box) || !IsWindowVisible(box);
        });
        EXPECT_TRUE(closed);
    });
}

TEST_F(AboutBoxTest, RightClickAltSpaceMenuKeyAndShiftF10PopUpTheSystemMenu)
{
    // From the keyboard the menu opens with its first item selected, so that a screen reader reads
    // it at once; the Menu key and Shift+F10 open it at the focused control.
    struct Case {
        const char* what;
        std::function<void(HWND)> request;
        QString selected;
        bool atFocus;
    };
    const Case cases[] = {
        { "right click", [](HWND panel) { QTest::mouseClick(panel->widget->windowHandle(), Qt::RightButton, {}, QPoint(200, 150)); },
          QString(), false },
        { "Alt+Space", [](HWND panel) { QTest::keyClick(keyTarget(panel), Qt::Key_Space, Qt::AltModifier); }, "&Move", false },
        { "Menu key", [](HWND panel) { QTest::keyClick(keyTarget(panel), Qt::Key_Menu); }, "&Move", true },
        { "Shift+F10", [](HWND panel) { QTest::keyClick(keyTarget(panel), Qt::Key_F10, Qt::ShiftModifier); }, "&Move", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runPanel([&c](HWND panel) {
            // A gauge of the second row has the focus, well away from the panel's corner.
            HWND gauge = GetDlgItem(panel, IDC_GAUGE_FIRST + 8);
            ASSERT_NE(gauge, nullptr);
            panel->widget->activateWindow();
            QCoreApplication::processEvents();
            SetFocus(gauge);
            QStringList texts;
            QString selected;
            QRect at;
            bool shown = false;
            closePopupWhenShown([&](QMenu* popup) {
                for (const QAction* action : popup->actions())
                    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                selected = popup->activeAction() ? popup->activeAction()->text() : QString();
                at = popup->geometry();
            }, &shown);
            c.request(panel);
            QTest::qWait(100);
            ASSERT_TRUE(shown);
            EXPECT_EQ(texts, (QStringList { "&Move", "&Close\tAlt+F4", "-", QString::fromWCharArray(kAboutItemText) }));
            EXPECT_EQ(selected, c.selected);
            if (c.atFocus) {
                EXPECT_TRUE(windowRect(gauge).contains(at.topLeft())) << "the menu is not at the focused gauge";
            }
        });
    }
}

TEST_F(AboutBoxTest, TheMnemonicAChoosesTheAboutItem)
{
    runPanel([](HWND panel) {
        AboutVisit visit;
        bool shown = false;
        closePopupWhenShown([&](QMenu* popup) {
            visit.arm(50);
            QTest::keyClick(popup, Qt::Key_A);
        }, &shown);
        platform::TrackSystemMenu(panel, { 100, 100 });
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown);
        EXPECT_NE(visit.box, nullptr);
    });
}

} // namespace

namespace {

// Sends keys, one after another from the event loop, to whatever window has the keyboard; `first`
// runs just before them.
void typeLater(const std::vector<Qt::Key>& keys, const std::function<void()>& first = {})
{
    QTimer::singleShot(20, [keys, first] {
        if (first)
            first();
        for (const Qt::Key key : keys) {
            QWidget* target = QWidget::keyboardGrabber() ? QWidget::keyboardGrabber() : QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, key);
        }
    });
}

TEST_F(AboutBoxTest, KeyboardMoveFollowsTheArrowsAndItsKeysNeverReachThePanel)
{
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        QPoint moved;
    };
    const int step = platform::kKeyboardMoveStep;
    const Case cases[] = {
        { "Enter keeps the new place", { Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return }, { 2 * step, step } },
        { "Escape puts the window back", { Qt::Key_Left, Qt::Key_Up, Qt::Key_Escape }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const INT_PTR result = runPanel([&](HWND panel) {
            QTest::qWait(100);
            const QPoint before = panel->widget->pos();
            typeLater(c.keys);
            // Chosen with the keyboard, the command carries no pointer position.
            SendMessageW(panel, WM_SYSCOMMAND, SC_MOVE, 0);
            EXPECT_EQ(panel->widget->pos() - before, c.moved);
            QTest::qWait(50);
            // Neither Enter nor Escape ended the panel.
            EXPECT_TRUE(IsWindowVisible(panel));
        });
        EXPECT_EQ(result, IDOK);
    }
}

TEST_F(AboutBoxTest, MoveChosenByItsMnemonicFollowsTheKeys)
{
    runPanel([](HWND panel) {
        QPoint before;
        bool shown = false;
        closePopupWhenShown([&](QMenu* popup) {
            // Where the window stands once the menu has gone and the move has begun.
            typeLater({ Qt::Key_Down, Qt::Key_Return }, [&] { before = panel->widget->pos(); });
            QTest::keyClick(popup, Qt::Key_M);
        }, &shown);
        platform::TrackSystemMenu(panel, { 100, 100 });
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown);
        // Down moved it one step. Horizontally the offscreen platform may set a window that the menu
        // has just given back its activation a frame margin (2 pixels) off, which no key asked for.
        const QPoint moved = panel->widget->pos() - before;
        EXPECT_EQ(moved.y(), platform::kKeyboardMoveStep);
        EXPECT_LE(std::abs(moved.x()), 2);
        EXPECT_TRUE(IsWindowVisible(panel));
    });
}

TEST(KeyboardMoveTest, OnlyWaylandLeavesMovingToTheCompositor)
{
    EXPECT_TRUE(platform::PlatformMovesWindows(QStringLiteral("xcb")));
    EXPECT_TRUE(platform::PlatformMovesWindows(QStringLiteral("offscreen")));
    EXPECT_FALSE(platform::PlatformMovesWindows(QStringLiteral("wayland")));
    EXPECT_FALSE(platform::PlatformMovesWindows(QStringLiteral("wayland-egl")));
}

} // namespace
