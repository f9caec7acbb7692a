#pragma once

// The translation of Qt events into messages, in one place.

class QEvent;
class QObject;

namespace platform {

// Turns an event on its way to `receiver` into the message it stands for and dispatches it: input,
// context-menu requests, closing, focus and painting of the layer's windows (from the message
// pump), posted messages and timers (from the message queue). Builds one MSG for each event that is
// retrieved as a message, records its position, pre-translates it where a message loop would, and
// drops input for disabled windows. True when the event is consumed.
bool TranslateEvent(QObject* receiver, QEvent* e);

} // namespace platform
