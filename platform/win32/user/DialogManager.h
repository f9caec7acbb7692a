#pragma once

// The dialog manager: the window procedure behind every dialog, and the fonts it makes for them.

#include "platform/win32/Types.h"
#include "platform/win32/user/DialogTemplate.h"

// The dialog manager's own window procedure behind every dialog.
LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {

// Gives the dialog manager a font made for a dialog from its template; it is freed with the dialog,
// and the dialog answers WM_GETFONT with it.
void SetDialogFont(HWND dialog, HFONT font);

} // namespace platform
