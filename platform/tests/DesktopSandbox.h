#pragma once

// A desktop of the test's own, set up once per process before anything asks the desktop about its
// applications: a private home and XDG directories whose applications are the recording program.
//
//   recbrowser.desktop  text/html                  records into <out>/browser
//   recmail.desktop     x-scheme-handler/mailto    records into <out>/mail
//   recweb.desktop      x-scheme-handler/https     records into <out>/web
//   recfiles.desktop    text/plain (a file path)   records into <out>/files
// Nobody handles http, so a bare web address finds no handler in the shell. Entries for no type show
// how Exec lines become command lines:
//   conv-quoted.desktop   Exec="<recorder>" "two words" --flag=%%x %u
//   conv-codes.desktop    Exec=<recorder> %i --name=%c %k --url=%u %d %F   (Icon=linkicon, Name=Rec Name)
//   conv-noicon.desktop   Exec=<recorder> %i %u                            (no Icon)
//   conv-nofile.desktop   Exec=<recorder> --version
//   conv-terminal.desktop Exec=<recorder> --in-terminal %f                  (Terminal=true)

#include <string>

namespace testsupport {

struct DesktopSandbox {
    std::string root;
    std::string out;   // where the recorders write
};

const DesktopSandbox& Sandbox();

} // namespace testsupport
