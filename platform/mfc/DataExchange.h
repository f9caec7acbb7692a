#pragma once

// Dialog data exchange, kept to binding controls to member objects.

#include "platform/win32/Types.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) { }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Binds `control` to the dialog's item `id` on the first exchange: the item's window is subclassed
// to the object (and a control item's site is attached). Later exchanges find it bound and do nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
