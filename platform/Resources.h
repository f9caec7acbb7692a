#pragma once

// The icon-file reader still names the resources by this path; the resources are the window
// manager's (win32/user/Resources.h).
#include "platform/win32/user/Resources.h"
