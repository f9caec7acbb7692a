/*
 * Runs the About dialog from its template, adding no handlers.
 */
#include "panel/AboutDlg.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg()
    : CDialog(IDD)
{
}
