#pragma once

// The end of the desktop session: a session manager or a service stops a program with SIGTERM, a
// terminal with SIGHUP, its user with Ctrl+C (SIGINT).

namespace platform {

// Turns SIGTERM, SIGINT and SIGHUP into WM_CLOSE for every visible top-level window of the layer, the enabled ones
// (a modal dialog) first, so that the program ends through its own close handling rather than
// dying mid-message. A keyboard move that is running ends first. SIGINT and SIGHUP keep being
// ignored where they were ignored at start. Call once, after the application object exists.
void InstallTerminationHandler();

// Ends the program with a message on standard error, exit code 1, where Qt reports that it could
// not start a thread, rather than letting it wait on that thread for good. Call before the
// application object is made.
void InstallThreadStartCheck();

} // namespace platform
