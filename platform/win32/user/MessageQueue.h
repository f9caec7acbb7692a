#pragma once

// What the message queue and the event translation share inside the window manager: the posted
// message event, the queue's timers, the message position and the framework's pre-translation.

#include "platform/win32/Types.h"

#include <QEvent>

class QPoint;

namespace platform {

// A message posted to a window, travelling through the queue object.
struct PostedMessageEvent final : QEvent {
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x57);
    explicit PostedMessageEvent(const MSG& m) : QEvent(kType), msg(m) { }
    MSG msg;
};

// The window and window-timer id behind a Qt timer of the queue; false for none.
bool FindQueueTimer(int qtTimerId, HWND* hwnd, UINT_PTR* id);
// Remembers a screen position as the one of the message being retrieved (GetMessagePos).
void RecordMessagePos(const QPoint& global);
// Offers a message to the registered pre-translation; FALSE when there is none or it leaves it.
BOOL PreTranslate(MSG* msg);

} // namespace platform
