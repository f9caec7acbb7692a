#!/usr/bin/env bash
# On a Wayland compositor that leaves the title bar to Qt (weston), a captioned window is at least as
# wide as its title needs, with its contents kept in the middle.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
test_program=$1

e2e_sandbox_home
e2e_start_weston
QT_QPA_PLATFORM=wayland "$test_program"
