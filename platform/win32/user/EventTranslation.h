#pragma once

// The translation of Qt events into messages, in one place.

#include "platform/win32/Types.h"

class QEvent;
class QObject;
class QPaintEvent;
class QWidget;

namespace platform {

// Turns an event on its way to `receiver` into the message it stands for and dispatches it: input,
// context-menu requests, closing and focus of the layer's windows (from the message pump), posted
// messages and timers (from the message queue). Builds one MSG for each event that is
// retrieved as a message, records its position, pre-translates it where a message loop would, and
// drops input for disabled windows. True when the event is consumed.
bool TranslateEvent(QObject* receiver, QEvent* e);

// Turns the paint of a window's widget into WM_ERASEBKGND and WM_PAINT, with a device context over
// the widget's painter. The widget calls it from its own paintEvent: a paint is not input, and the
// application's other event filters keep seeing it.
void TranslatePaint(HWND hwnd, QWidget* widget, const QPaintEvent* e);

} // namespace platform
