#pragma once

// The gauge panel: twenty-four gauge controls that show one common needle value, moved every 100 ms.

#include "gauge/NeedleAnimator.h"
#include "gauge/Vdv2activexctrl1.h"
#include "hyperlink/HyperLink.h"
#include "platform/mfc/Dialog.h"
#include "res/Resource.h"

class CVorandelMFCCircular2ExampleDlg : public CDialog {
public:
    explicit CVorandelMFCCircular2ExampleDlg(CWnd* parent = nullptr);
    ~CVorandelMFCCircular2ExampleDlg() override = default;

    enum { IDD = IDD_GAUGE_PANEL };
    static constexpr int kGaugeCount = 24;
    static constexpr UINT_PTR kNeedleTimerId = 1;

    // Where the minimised window draws its icon: centred, in signed arithmetic that truncates toward zero.
    static CPoint MinimizedIconOrigin(const CRect& client, int iconWidth, int iconHeight);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnDestroy();
    void OnTimer(UINT_PTR id);

    HICON m_hIcon;
    CVdv2activexctrl1 m_gauges[kGaugeCount];
    CNeedleAnimator m_animator;
    CHyperLink m_linkWeb;
    CHyperLink m_linkMail;

    DECLARE_MESSAGE_MAP()

private:
    friend struct PanelProbe;   // tests look at the panel's members
};
