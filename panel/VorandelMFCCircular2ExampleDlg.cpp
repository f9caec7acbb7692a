/*
 * Drives a dialog of gauges from one timer. Data exchange ties the gauge and link members to their
 * controls, initialisation sets up the animator and starts the timer, and each tick advances the
 * animator once and sends its value to the gauges in turn. The system menu's extra command opens
 * the About box modally, and a minimised window paints its icon itself.
 */
#include "panel/VorandelMFCCircular2ExampleDlg.h"

#include "panel/AboutDlg.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/user/Resources.h"

BEGIN_MESSAGE_MAP(CVorandelMFCCircular2ExampleDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_DESTROY()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CVorandelMFCCircular2ExampleDlg::CVorandelMFCCircular2ExampleDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : LoadIconW(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
}

void CVorandelMFCCircular2ExampleDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The gauge ids must stay consecutive: gauge i is found at IDC_GAUGE_FIRST + i.
    for (int i = 0; i < kGaugeCount; ++i)
        DDX_Control(dx, IDC_GAUGE_FIRST + i, m_gauges[i]);
    DDX_Control(dx, IDC_LINK_WEB, m_linkWeb);
    DDX_Control(dx, IDC_LINK_MAIL, m_linkMail);
}

BOOL CVorandelMFCCircular2ExampleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The About item goes at the end of the system menu, after a separator.
    if (CMenu* sysMenu = GetSystemMenu(FALSE)) {
        CString aboutMenu;
        aboutMenu.LoadString(IDS_ABOUTBOX);
        if (!aboutMenu.IsEmpty()) {
            sysMenu->AppendMenu(MF_SEPARATOR);
            sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The running step is the single-precision 0.8, widened.
    m_animator.m_dStep = static_cast<double>(0.8f);
    m_animator.m_dMin = 0;
    m_animator.m_dMax = 100;
    m_animator.m_dTarget = 0;
    m_animator.PickNewTarget();

    SetTimer(kNeedleTimerId, 100, nullptr);
    return TRUE;
}

void CVorandelMFCCircular2ExampleDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // The system uses the low four bits of a system command itself, so they are masked off: 0x0013
    // & 0xFFF0 gives 0x0010.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

CPoint CVorandelMFCCircular2ExampleDlg::MinimizedIconOrigin(const CRect& client, int iconWidth, int iconHeight)
{
    // Width 37 with a 32-pixel icon gives 6 / 2 = 3; a client smaller than the icon can give a
    // negative origin.
    return CPoint((client.Width() - iconWidth + 1) / 2, (client.Height() - iconHeight + 1) / 2);
}

void CVorandelMFCCircular2ExampleDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const CPoint at = MinimizedIconOrigin(rect, cxIcon, cyIcon);
    dc.DrawIcon(at.x, at.y, m_hIcon);
}

HCURSOR CVorandelMFCCircular2ExampleDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CVorandelMFCCircular2ExampleDlg::OnDestroy()
{
    // The timer is stopped while the window handle it belongs to still exists.
    KillTimer(kNeedleTimerId);
    CDialog::OnDestroy();
}

void CVorandelMFCCircular2ExampleDlg::OnTimer(UINT_PTR id)
{
    if (id == kNeedleTimerId) {
        m_animator.Advance();
        const double value = m_animator.m_dCurrent;
        // An exception from one gauge leaves the loop, so the gauges after it miss this tick.
        for (CVdv2activexctrl1& gauge : m_gauges)
            gauge.SetNeedleValue(L"Needle1", value);
    }
    CDialog::OnTimer(id);
}
