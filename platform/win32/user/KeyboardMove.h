#pragma once

// Moving a window from its system menu.

#include "platform/win32/Types.h"

class QString;

namespace platform {

// Whether the platform lets a program move its windows. Wayland leaves moving to the compositor,
// which starts a move only from a button that is held down on the window.
bool PlatformMovesWindows(const QString& platformName);

// Moves `hwnd` with the keyboard, as Windows does after Move is chosen from the system menu with
// the keyboard: the arrow keys move the window by kKeyboardMoveStep pixels, Enter or a click keeps
// the new place, Escape puts the window back. Runs its own loop and returns when the move ends; no
// key or click of the move reaches a window.
// The move also ends, as Escape ends it, when the window is hidden or goes.
void RunKeyboardMove(HWND hwnd);

// Ends a running keyboard move as Escape would, so that the loop it runs returns; nothing happens
// when no move runs. For the program's end, which must not wait on a move.
void EndKeyboardMove();

constexpr int kKeyboardMoveStep = 8;

} // namespace platform
