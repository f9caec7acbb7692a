#pragma once

// CStatic, the framework's object for a static control. The control itself is the window manager's
// (user/Controls.h).

#include "platform/mfc/Wnd.h"
#include "platform/win32/user/Controls.h"

class CStatic : public CWnd {
public:
    CStatic() = default;
};
