/*
 * Looks up a dialog item and subclasses it to the member object, first storing its control site if
 * the dialog has a container.
 */
#include "platform/mfc/DataExchange.h"

#include "platform/mfc/OleControlSite.h"
#include "platform/mfc/Wnd.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.m_hWnd)
        return;
    CWnd* dialog = dx->m_pDlgWnd;
    HWND item = ::GetDlgItem(dialog->m_hWnd, id);
    if (!item)
        return;
    if (dialog->m_pCtrlCont)
        control.m_pCtrlSite = dialog->m_pCtrlCont->FindSite(id);
    control.SubclassWindow(item);
}
