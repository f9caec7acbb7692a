#!/usr/bin/env bash
# The program under a window manager (openbox), used from the keyboard alone: Tab reaches the web
# address after the gauges and Enter opens it once; Shift+F10 opens the system menu, whose About
# item opens the About box (and SIGTERM then ends the program with exit 0); a SIGTERM while the panel is being moved with the keyboard ends the
# program cleanly (exit 0) within two seconds.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
title="Vorandel MFC Circular 2 Example"
about_title="About $title"

e2e_start_x
e2e_start_openbox
e2e_sandbox_home
recorder browser
desktop 1 "browser=text/html;x-scheme-handler/http;x-scheme-handler/https"

e2e_start_program "$program"
pid=$E2E_PROGRAM_PID
win=$(e2e_wait_window "$pid" "$title") || e2e_fail "the panel did not appear"
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.5

key() { xdotool key --clearmodifiers "$@"; sleep 0.05; }

# The first gauge has the focus; 23 more gauges, then the web address.
for _ in $(seq 1 24); do key Tab; done
key Return
expect_recording browser "http://www.vorandel.example"
sleep 1
[ -e "$E2E_OUT/browser" ] && e2e_fail "Enter opened the address more than once"
kill -0 "$pid" 2>/dev/null || e2e_fail "Enter on the address ended the program"

# Shift+F10 opens the system menu with its first item selected; Up goes round to About.
key shift+F10
sleep 0.3
key Up
key Return
for _ in $(seq 1 30); do
  xdotool search --onlyvisible --pid "$pid" --name "^$about_title\$" >/dev/null 2>&1 && break
  sleep 0.1
done
box=$(xdotool search --onlyvisible --pid "$pid" --name "^$about_title\$" 2>/dev/null | head -n 1 || true)
[ -n "$box" ] || e2e_fail "Shift+F10, About and Enter showed no About box"
# The session ends with the box open: the program closes both windows and exits 0.
e2e_expect_clean_end "$pid" TERM 2.0 "with the About box open"

# A fresh panel for the move.
e2e_start_program "$program"
pid=$E2E_PROGRAM_PID
win=$(e2e_wait_window "$pid" "$title") || e2e_fail "the second panel did not appear"
sleep 0.5

# A keyboard move (the Menu key, then M), a step to the right, then the session ends.
xdotool windowactivate --sync "$win" 2>/dev/null || true
x_of() { xdotool getwindowgeometry "$win" | awk -F'[ ,]+' '/Position/ { print $3 }'; }
x0=$(x_of)
key Menu
sleep 0.3
key m
sleep 0.3
key Right
sleep 0.3
x1=$(x_of)
[ $((x1 - x0)) = 8 ] || e2e_fail "the keyboard move did not follow Right (x $x0, then $x1)"
e2e_expect_clean_end "$pid" TERM 2.0 "during a keyboard move"

echo "keyboard end-to-end: passed"
