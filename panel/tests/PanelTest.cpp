// The gauge panel with stand-in gauge controls that record what the panel asks of them, and with the
// real gauge control. The panel runs modally as in the program; each test drives it from inside its
// modal loop with the messages the system would send.

#include "gauge/Vdv2activexctrl1.h"
#include "gaugectl/control/GaugeControl.h"
#include "gaugectl/core/GaugeWidget.h"
#include "panel/VorandelMFCCircular2ExampleDlg.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/ole/Ole.h"
#include "platform/win32/user/Window.h"
#include "res/Resource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The dialog befriends a PanelProbe at global scope; inside the unnamed namespace below this would
// be another type without access. The references are const, so a test can read the panel's state
// but not change it.
struct PanelProbe {
    static const CNeedleAnimator& animator(const CVorandelMFCCircular2ExampleDlg& dlg) { return dlg.m_animator; }
    static const CVdv2activexctrl1& gauge(const CVorandelMFCCircular2ExampleDlg& dlg, int i) { return dlg.m_gauges[i]; }
};

namespace {

// One well-formed needle call. It is recorded before the control decides whether to fail, so
// refused calls count too.
struct Call {
    int controlId;
    std::wstring name;
    double value;
};

// How the stand-in control behaves.
struct FakeBehaviour {
    int failLoadAt = -1;       // the n-th control made fails its load
    int failInvokeAt = -1;     // the control with this id raises a dispatch exception on every call
    bool throwStd = false;     // ...or lets a C++ exception escape instead
    bool streamOnly = false;   // offers IPersistStreamInit but not IPersistMemory
};

// Create receives nothing but the out pointer, so the behaviour and the records are kept in
// globals. SetUp resets all four before each test.
FakeBehaviour g_behaviour;
std::vector<Call> g_calls;
std::vector<size_t> g_loadSizes;
int g_created = 0;

// Stands in for the gauge behind the COM interfaces the container asks for. It starts with one
// reference, which Create hands to its caller, and deletes itself on the last Release. Load
// failures are chosen by creation index and call failures by control id, because the id is known
// only from CreateControlWindow on.
class FakeGauge final : public IPersistMemory, public IPersistStreamInit, public IDispatch, public IOleControlWindow {
public:
    static HRESULT Create(IUnknown** out)
    {
        *out = static_cast<IPersistMemory*>(new FakeGauge(g_created++));
        return S_OK;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        // Several bases derive from IUnknown, and COM wants one identity pointer per object, so
        // IUnknown is answered through IPersistMemory each time. With streamOnly set, a request
        // for IPersistMemory itself falls through to E_NOINTERFACE.
        if (iid == IID_IUnknown || (iid == IID_IPersistMemory && !g_behaviour.streamOnly))
            *out = static_cast<IPersistMemory*>(this);
        else if (iid == IID_IPersistStreamInit)
            *out = static_cast<IPersistStreamInit*>(this);
        else if (iid == IID_IDispatch)
            *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IOleControlWindow)
            *out = static_cast<IOleControlWindow*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // A successful query hands out a reference of its own; the failing branch has returned
        // before this with a null pointer.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The count is copied to a local because m_refs is gone once the object has deleted
        // itself.
        const ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    HRESULT InitNew() override { return S_OK; }
    HRESULT Load(const void*, ULONG size) override
    {
        // The size is recorded before the verdict, so a failing load counts as well. Indices start
        // at 0, so the default failLoadAt of -1 matches no control.
        g_loadSizes.push_back(size);
        return m_index == g_behaviour.failLoadAt ? E_FAIL : S_OK;
    }
    HRESULT Load(IStream* stream) override
    {
        // The buffer holds the 1496-byte stream in one read. Passing on the count actually read
        // lets both ways of loading leave the same record.
        uint8_t buffer[4096];
        ULONG read = 0;
        stream->Read(buffer, sizeof buffer, &read);
        return Load(buffer, read);
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info, UINT*) override
    {
        // Dispatch arguments arrive in reverse order: rgvarg[1] is the first one, the needle name,
        // and rgvarg[0] the second, the value. A call of another shape is refused without being
        // recorded.
        if (member != 5 || params->cArgs != 2 || params->rgvarg[1].vt != VT_BSTR || params->rgvarg[0].vt != VT_R8)
            return DISP_E_TYPEMISMATCH;
        g_calls.push_back({ m_id, params->rgvarg[1].bstrVal, params->rgvarg[0].dblVal });
        if (m_id == g_behaviour.failInvokeAt) {
            if (g_behaviour.throwStd)
                throw std::runtime_error("the gauge's value store is gone");
            // DISP_E_EXCEPTION tells the caller to look in EXCEPINFO. This description is the text
            // the tests later expect in the message box.
            info->bstrDescription = L"Gauge " + std::to_wstring(m_id) + L" refuses the value.";
            info->scode = E_FAIL;
            return DISP_E_EXCEPTION;
        }
        result->vt = VT_I4;
        result->lVal = 0;
        return S_OK;
    }
    HRESULT CreateControlWindow(HWND parent, const RECT& rect, int id, DWORD style, HWND* out) override
    {
        m_id = id;
        // As a Qt child the widget is deleted together with the parent's widget; the destructor of
        // this object leaves it alone.
        m_widget = new QWidget(parent->widget);
        m_widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        *out = platform::AttachForeignWidget(m_widget, parent, id, style);
        return S_OK;
    }

private:
    // With constructor and destructor private, instances come from Create and end in Release, so
    // none can live on the stack.
    explicit FakeGauge(int index) : m_index(index) { }
    ~FakeGauge() = default;
    ULONG m_refs = 1;
    int m_index;
    int m_id = 0;
    QWidget* m_widget = nullptr;
};

const CLSID& gaugeClsid()
{
    return CVdv2activexctrl1::GetClsid();
}

// The panel that remembers whether its own initialisation ran.
class ObservedPanel : public CVorandelMFCCircular2ExampleDlg {
public:
    bool initialised = false;

protected:
    BOOL OnInitDialog() override
    {
        // Set before the base class runs, so the flag tells that initialisation was reached,
        // whatever happens in it.
        initialised = true;
        return CVorandelMFCCircular2ExampleDlg::OnInitDialog();
    }
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_behaviour = {};
        g_calls.clear();
        g_loadSizes.clear();
        g_created = 0;
        AfxRegisterControlClass(gaugeClsid(), &FakeGauge::Create);
        app.m_pszAppName = L"Vorandel MFC Circular 2 Example";
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            if (onMessageBox)
                onMessageBox();
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is.
        platform::SetMessageBoxHandler({});
        AfxUnregisterControlClass(gaugeClsid());
        // Objects waiting for deferred deletion are destroyed here, not in the middle of the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the panel modally as start-up does; `during` runs inside the modal loop once the panel is up.
    INT_PTR runPanel(ObservedPanel& panel, std::function<void(ObservedPanel&)> during)
    {
        app.m_pMainWnd = &panel;
        // The guard cancels the call when the panel never ran its loop.
        QObject guard;
        // With no delay, the call waits for the first event loop to run, which is the one inside
        // DoModal. Its captures refer to locals of this function, so it must not outlive them.
        QTimer::singleShot(0, &guard, [&] {
            if (IsWindow(panel.m_hWnd)) {
                during(panel);
                // The test may have ended the panel itself. Otherwise it ends here, so IDCANCEL is
                // the usual result of a panel that came up.
                if (IsWindow(panel.m_hWnd))
                    panel.EndDialog(IDCANCEL);
            }
        });
        const INT_PTR result = panel.DoModal();
        app.m_pMainWnd = nullptr;
        return result;
    }

    // SendMessage returns only after the handler has run, so the gauge calls of the tick are
    // already recorded and no test has to wait for the real timer. The default id equals
    // kNeedleTimerId.
    static void tick(CWnd& panel, UINT_PTR id = 1) { panel.SendMessage(WM_TIMER, id, 0); }

    CWinApp app;
    std::vector<platform::MessageBoxRequest> boxes;
    std::function<void()> onMessageBox;
};

TEST_F(PanelTest, EachGaugeGetsItsOwnRecordInTemplateOrder)
{
    ObservedPanel panel;
    // Creating the panel already loads the gauges, so nothing needs to happen inside the loop.
    runPanel(panel, [](ObservedPanel&) { });
    EXPECT_TRUE(panel.initialised);
    ASSERT_EQ(g_loadSizes.size(), 24u);
    // The container passes over the leading count: the control gets the 1496-byte stream alone.
    for (size_t size : g_loadSizes)
        EXPECT_EQ(size, 1496u);
}

TEST_F(PanelTest, StreamOnlyControlIsLoadedThroughAStream)
{
    g_behaviour.streamOnly = true;
    ObservedPanel panel;
    // IDCANCEL rather than -1 shows that the panel came up although the controls denied
    // IPersistMemory.
    EXPECT_EQ(runPanel(panel, [](ObservedPanel&) { }), IDCANCEL);
    EXPECT_EQ(g_loadSizes.size(), 24u);
}

TEST_F(PanelTest, TickSendsOneValueToAllGaugesInIdOrder)
{
    ObservedPanel panel;
    std::vector<double> shown;
    runPanel(panel, [&](ObservedPanel& p) {
        for (int i = 0; i < 3; ++i) {
            tick(p);
            shown.push_back(PanelProbe::animator(p).m_dCurrent);
        }
    });
    ASSERT_EQ(g_calls.size(), 3u * 24u);
    // The calls lie in blocks of 24: call 30 belongs to tick 30 / 24 = 1 and to gauge 1000 + 30 %
    // 24 = 1006.
    for (size_t i = 0; i < g_calls.size(); ++i) {
        EXPECT_EQ(g_calls[i].controlId, 1000 + static_cast<int>(i % 24));
        EXPECT_EQ(g_calls[i].name, L"Needle1");
        // An exact comparison is right here, since the value is passed on and not calculated
        // again.
        EXPECT_EQ(g_calls[i].value, shown[i / 24]);
    }
}

TEST_F(PanelTest, TimerWithAnotherIdMovesNothing)
{
    ObservedPanel panel;
    // The two start values differ, so the final comparison fails if the loop never ran.
    double before = -1;
    double after = -2;
    runPanel(panel, [&](ObservedPanel& p) {
        before = PanelProbe::animator(p).m_dCurrent;
        for (UINT_PTR id : { 0, 2, 100 })
            tick(p, id);
        after = PanelProbe::animator(p).m_dCurrent;
    });
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(before, after);
}

TEST_F(PanelTest, NeedleTimerTicksEveryHundredMilliseconds)
{
    ObservedPanel panel;
    runPanel(panel, [](ObservedPanel&) {
        QElapsedTimer clock;
        clock.start();
        // The test pumps events itself for 550 ms, room for five ticks at 100 ms. The bounds of 3
        // and 6 below allow for a busy machine and uneven timing.
        while (clock.elapsed() < 550)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
    const size_t ticks = g_calls.size() / 24;
    // Ticks are not interrupted halfway, so the calls come in whole groups of 24.
    EXPECT_EQ(g_calls.size() % 24, 0u);
    EXPECT_GE(ticks, 3u);
    EXPECT_LE(ticks, 6u);

    // The timer went with the window: nothing more arrives.
    const size_t calls = g_calls.size();
    // A timer still running would tick about twice in this time.
    QTest::qWait(250);
    EXPECT_EQ(g_calls.size(), calls);
}

TEST_F(PanelTest, UnregisteredControlEndsThePanelBeforeItsInitialisation)
{
    // Undoes the registration made in SetUp, so that no gauge can be created.
    AfxUnregisterControlClass(gaugeClsid());
    ObservedPanel panel;
    bool ran = false;
    // DoModal returns -1 when the dialog could not be created; its loop never starts and `during`
    // is not called.
    EXPECT_EQ(runPanel(panel, [&](ObservedPanel&) { ran = true; }), -1);
    EXPECT_FALSE(panel.initialised);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(boxes.empty());
    // A half-built dialog must not stay on the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible());
}

TEST_F(PanelTest, LoadFailureAtAnyPositionEndsThePanel)
{
    for (int position = 0; position < 24; ++position) {
        SCOPED_TRACE(position);
        g_behaviour.failLoadAt = position;
        // failLoadAt is compared with the creation index, so the numbering has to start again for
        // each round. For position 5 the sixth control fails and g_created ends at 6.
        g_created = 0;
        ObservedPanel panel;
        EXPECT_EQ(runPanel(panel, [](ObservedPanel&) { }), -1);
        EXPECT_FALSE(panel.initialised);
        EXPECT_EQ(g_created, position + 1);   // no control after the failing one is made
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(PanelTest, FailingCallSkipsTheRestOfTheTickAndIsReportedWithTheStopIcon)
{
    g_behaviour.failInvokeAt = 1005;
    ObservedPanel panel;
    bool stillOpen = false;
    runPanel(panel, [&](ObservedPanel& p) {
        tick(p);
        // The second tick shows that a reported failure leaves the panel working.
        tick(p);
        stillOpen = IsWindowVisible(p.m_hWnd);
    });
    EXPECT_TRUE(stillOpen);
    // Each tick reaches the failing gauge (the sixth) and goes no further.
    ASSERT_EQ(g_calls.size(), 12u);
    // Entry 5 is the last call of the first tick and entry 6 the first call of the second, which
    // starts again at gauge 1000.
    EXPECT_EQ(g_calls[5].controlId, 1005);
    EXPECT_EQ(g_calls[6].controlId, 1000);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Gauge 1005 refuses the value.");
    EXPECT_EQ(boxes[0].caption, L"Vorandel MFC Circular 2 Example");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONSTOP);
}

TEST_F(PanelTest, WhileAReportIsOpenFurtherFailuresAddNoSecondReport)
{
    // The first gauge fails, so each tick adds exactly one call and the calls can be counted as
    // ticks.
    g_behaviour.failInvokeAt = 1000;
    ObservedPanel panel;
    int ticksDuringReport = 0;
    onMessageBox = [&] {
        // The report's own loop goes on dispatching the panel's ticks.
        for (int i = 0; i < 3; ++i) {
            tick(panel);
            ++ticksDuringReport;
        }
    };
    runPanel(panel, [&](ObservedPanel& p) {
        tick(p);
        onMessageBox = nullptr;
        tick(p);   // the first report is closed: a new failure is reported again
    });
    EXPECT_EQ(ticksDuringReport, 3);
    // One call from the tick that opened the report, three from inside it and one from the last
    // tick. Held-back failures still reach the gauge; only their boxes are missing.
    EXPECT_EQ(g_calls.size(), 5u);
    EXPECT_EQ(boxes.size(), 2u);
}

// A window whose handler fails for a reason of its own.
class FailingWnd : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_USER is the trigger. Other messages get their normal handling, so the window can be
        // subclassed and destroyed as usual.
        if (message == WM_USER)
            throw COleDispatchException(L"The other window failed.", 0, E_FAIL);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(PanelTest, AnOpenGaugeReportHoldsBackOnlyRepeatsOfItsOwnFailure)
{
    g_behaviour.failInvokeAt = 1000;
    ObservedPanel panel;
    FailingWnd other;
    int reportsOpen = 0;
    onMessageBox = [&] {
        // Only the first report provokes further failures; the box for the other window opens
        // inside it and returns here.
        if (++reportsOpen > 1)
            return;
        tick(panel);   // the same failure again: no second report
        other.SendMessage(WM_USER, 0, 0);
    };
    runPanel(panel, [&](ObservedPanel& p) {
        HWND hwnd = CreateWindowExW(0, kStaticClass, L"", WS_CHILD, 0, 0, 10, 10, p.m_hWnd, 0);
        // Subclassing sends the window's messages through FailingWnd::WindowProc, where the
        // exception is thrown.
        ASSERT_TRUE(other.SubclassWindow(hwnd));
        tick(p);
        // The child goes while its parent, the panel, is still up.
        other.DestroyWindow();
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Gauge 1000 refuses the value.");
    EXPECT_EQ(boxes[1].text, L"The other window failed.");
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, MB_ICONSTOP);
    // The outer tick and the one repeated inside the report, each stopped at the first gauge.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(PanelTest, ControlThatThrowsSomethingElseIsReportedNotFatal)
{
    g_behaviour.failInvokeAt = 1023;
    // The exception now leaves Invoke directly instead of arriving as a failure code with
    // EXCEPINFO, and its what() text becomes the message.
    g_behaviour.throwStd = true;
    ObservedPanel panel;
    runPanel(panel, [&](ObservedPanel& p) { tick(p); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"the gauge's value store is gone");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONSTOP);
}

TEST_F(PanelTest, EnterEscapeAndCloseEndThePanel)
{
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
        INT_PTR result;
    };
    // Keys go to the widget that has the focus, and to the panel only when none has it, so the
    // dialog must react to keys pressed in a gauge.
    const Case cases[] = {
        { "Escape", [](QWidget* w) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape); }, IDCANCEL },
        { "Enter", [](QWidget* w) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return); }, IDOK },
        { "close button", [](QWidget* w) { w->close(); }, IDCANCEL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObservedPanel panel;
        app.m_pMainWnd = &panel;
        // Leaving the round destroys the guard, which cancels the two-second call before the next
        // panel is made.
        QObject guard;
        // runPanel is not used here: it would end the panel with IDCANCEL itself and so hide a way
        // of closing that does nothing.
        QTimer::singleShot(0, &guard, [&] { c.act(panel.m_hWnd->widget); });
        // A safety net: a panel that did not end is ended here with a result the test rejects.
        QTimer::singleShot(2000, &guard, [&] {
            if (IsWindow(panel.m_hWnd))
                panel.EndDialog(12345);
        });
        EXPECT_EQ(panel.DoModal(), c.result);
        app.m_pMainWnd = nullptr;
        EXPECT_FALSE(IsWindow(panel.m_hWnd));
    }
}

TEST_F(PanelTest, PanelIsAFixedWindowWithTheTemplateGeometry)
{
    ObservedPanel panel;
    QSize size;
    QString title;
    std::vector<QRect> gauges;
    // Sizes and positions are copied while the panel is up, because its widgets are gone after the
    // call.
    runPanel(panel, [&](ObservedPanel& p) {
        size = p.m_hWnd->widget->size();
        title = p.m_hWnd->widget->windowTitle();
        for (int id = 1000; id < 1024; ++id)
            gauges.push_back(::GetDlgItem(p.m_hWnd, id)->widget->geometry());
    });
    EXPECT_EQ(title, QStringLiteral("Vorandel MFC Circular 2 Example"));
    // 548 * 6 / 4 = 822, and 373 * 13 / 8 = 606.1, which rounds to 606.
    EXPECT_EQ(size, QSize(822, 606));   // 548 x 373 dialog units at base units 6 x 13
    ASSERT_EQ(gauges.size(), 24u);
    EXPECT_EQ(gauges[0], QRect(0, 0, 132, 127));
    EXPECT_EQ(gauges[15].topLeft(), QPoint(690, 0));     // 1015: sixth column, first row
    // 252 * 13 / 8 = 409.5, which rounds up to 410.
    EXPECT_EQ(gauges[23].topLeft(), QPoint(690, 410));   // 1023: sixth column, fourth row (252 units)
    for (const QRect& r : gauges)
        EXPECT_EQ(r.size(), QSize(132, 127));
}

TEST(PanelIcon, MinimisedIconIsCentredWithTruncatingArithmetic)
{
    struct Case {
        int width;
        int height;
        CPoint expected;
    };
    // The small sizes tell truncation from rounding down: width 30 gives -1 / 2 = 0, not -1, and
    // width 0 gives -31 / 2 = -15, not -16.
    for (const Case& c : { Case { 37, 37, { 3, 3 } }, Case { 36, 36, { 2, 2 } }, Case { 30, 40, { 0, 4 } },
                           Case { 29, 29, { -1, -1 } }, Case { 0, 0, { -15, -15 } } }) {
        const CPoint at = CVorandelMFCCircular2ExampleDlg::MinimizedIconOrigin(CRect(0, 0, c.width, c.height), 32, 32);
        EXPECT_EQ(at.x, c.expected.x) << c.width;
        EXPECT_EQ(at.y, c.expected.y) << c.height;
    }
}

} // namespace

// The panel with the real gauge control: every gauge shows the value of the last tick.
TEST(PanelWithRealGauges, NeedlesShowTheTickValue)
{
    gaugectl::RegisterGaugeControl();
    CWinApp app;
    ObservedPanel panel;
    app.m_pMainWnd = &panel;
    std::vector<double> needles;
    double shown = -1;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 5; ++i)
            panel.SendMessage(WM_TIMER, 1, 0);
        shown = PanelProbe::animator(panel).m_dCurrent;
        for (QWidget* child : panel.m_hWnd->widget->findChildren<QWidget*>()) {
            // The search returns widgets of other kinds too, so the cast picks out the gauges.
            if (auto* gauge = dynamic_cast<gaugectl::GaugeWidget*>(child))
                needles.push_back(gauge->value());
        }
        panel.EndDialog(IDOK);
    });
    EXPECT_EQ(panel.DoModal(), IDOK);
    ASSERT_EQ(needles.size(), 24u);
    for (double v : needles)
        EXPECT_EQ(v, shown);
}

// The panel with the real gauge control: gauge 1000 has the focus once the panel is up, Tab walks
// the gauges in template order and Shift+Tab walks back, each round to the start again; each
// gauge the focus reaches carries its id in its accessible name.
TEST(PanelWithRealGauges, TabAndShiftTabWalkTheGaugesThenTheLinksInTemplateOrder)
{
    gaugectl::RegisterGaugeControl();
    CWinApp app;
    ObservedPanel panel;
    app.m_pMainWnd = &panel;
    struct Stop {
        int id;
        QString name;
    };
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        HWND hwnd = platform::WindowFromWidget(widget);
        // Id 0 is no member of the ring, so a lost focus shows up as a wrong stop.
        if (!hwnd)
            return Stop { 0, QString() };
        return Stop { GetDlgCtrlID(hwnd), dynamic_cast<gaugectl::GaugeWidget*>(widget) ? widget->accessibleName() : QString() };
    };
    // The ring of tab stops: the 24 gauges, then the two address labels.
    std::vector<int> ring;
    for (int id = 1000; id < 1024; ++id)
        ring.push_back(id);
    ring.push_back(IDC_LINK_WEB);
    ring.push_back(IDC_LINK_MAIL);
    const size_t count = ring.size();
    bool active = false;
    std::vector<Stop> start, forward, backward;
    QTimer::singleShot(0, [&] {
        // The focus widget belongs to the active window, so the walk has to wait for activation.
        active = QTest::qWaitForWindowActive(panel.m_hWnd->widget);
        start.push_back(focused());
        // As many steps as there are stops bring the focus back to where it began.
        for (size_t i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward.push_back(focused());
        }
        for (size_t i = 0; i < count; ++i) {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.push_back(focused());
        }
        panel.EndDialog(IDOK);
    });
    EXPECT_EQ(panel.DoModal(), IDOK);
    // Checked after the loop: a failed assertion inside the timer call would return before
    // EndDialog and leave the panel running.
    ASSERT_TRUE(active);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].id, 1000);
    const auto expectStops = [&](const std::vector<Stop>& stops, int step, const char* walk) {
        ASSERT_EQ(stops.size(), count) << walk;
        for (size_t i = 0; i < count; ++i) {
            const int n = static_cast<int>(count);
            // In C++ the remainder of a negative number is not positive, hence the added n. With
            // 26 stops, the first step back gives (-1 + 26) % 26 = 25, the mail link, and the last
            // gives 0, gauge 1000.
            const int id = ring[static_cast<size_t>(((step * static_cast<int>(i + 1)) % n + n) % n)];
            EXPECT_EQ(stops[i].id, id) << walk << " stop " << i;
            if (id < 1024) {
                EXPECT_EQ(stops[i].name, QStringLiteral("Gauge %1").arg(id)) << walk << " stop " << i;
            }
        }
    };
    expectStops(forward, 1, "Tab");
    expectStops(backward, -1, "Shift+Tab");
}
