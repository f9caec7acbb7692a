#pragma once

// What the message pump, the queue and the windows' widgets share inside the window manager: the
// translation of input into messages, the position of the last message, and the pre-translation
// hook of the framework above.

#include "platform/win32/Types.h"

class QEvent;
class QPoint;

namespace platform {

// Fills `out` with the message that an input event stands for; false for other events.
bool MessageFromInput(HWND hwnd, const QEvent* e, MSG* out);
// Remembers a screen position as the one of the message being retrieved (GetMessagePos).
void RecordMessagePos(const QPoint& global);
// Offers a message to the registered pre-translation; FALSE when there is none or it leaves it.
BOOL PreTranslate(MSG* msg);

} // namespace platform
