#pragma once

// The end of the desktop session: a session manager or a service stops a program with SIGTERM.

namespace platform {

// Turns SIGTERM into WM_CLOSE for every visible top-level window of the layer, the enabled ones
// (a modal dialog) first, so that the program ends through its own close handling rather than
// dying mid-message. Call once, after the application object exists.
void InstallTerminationHandler();

} // namespace platform
