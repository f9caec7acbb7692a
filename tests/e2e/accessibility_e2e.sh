#!/usr/bin/env bash
# What a screen reader finds of the program: on a private session bus with its own accessibility
# bus, the panel is a dialog named by its title holding 24 dials without actions and two links; a
# link's action opens its address in the (recording) browser; the About box is a dialog with its
# texts, and the focus is on its OK button; a focused gauge sends no event per tick and its value
# reads on demand.
here=$(cd "$(dirname "$0")" && pwd)
program=$1
. "$here/a11y_bus.sh"
. "$here/lib.sh"
title="Vorandel MFC Circular 2 Example"
tree() { /usr/bin/python3 "$here/a11y_tree.py" "$@" "$title"; }

e2e_start_x
e2e_sandbox_home
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/at-spi.log" 2>&1 &
E2E_PIDS+=($!)
recorder browser
desktop 1 "browser=text/html;x-scheme-handler/http;x-scheme-handler/https"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 e2e_start_program "$program"
pid=$E2E_PROGRAM_PID
win=$(e2e_wait_window "$pid" "$title") || e2e_fail "the panel did not appear"
sleep 1

tree panel >"$E2E_TMP/panel-tree.txt" || { cat "$E2E_TMP/panel-tree.txt"; e2e_fail "the panel's tree"; }
[ -n "${E2E_ARTIFACTS:-}" ] && cp "$E2E_TMP/panel-tree.txt" "$E2E_ARTIFACTS/accessible-panel.txt"
# The panel holds the keyboard focus, so that its first gauge is focused as a user's would be.
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.3
tree events >"$E2E_TMP/events.txt" || { cat "$E2E_TMP/events.txt"; e2e_fail "value events"; }
[ -n "${E2E_ARTIFACTS:-}" ] && cp "$E2E_TMP/events.txt" "$E2E_ARTIFACTS/accessible-events.txt"
tree press-web >/dev/null || e2e_fail "the web link's action could not be invoked"
expect_recording browser "http://www.vorandel.example"

# The About box, from the system menu as a person opens it.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --sync $((X + 200)) $((Y + 150)) click 3
sleep 0.5
xdotool key --clearmodifiers a
tree about >"$E2E_TMP/about-tree.txt" || { cat "$E2E_TMP/about-tree.txt"; e2e_fail "the About box's tree"; }
[ -n "${E2E_ARTIFACTS:-}" ] && cp "$E2E_TMP/about-tree.txt" "$E2E_ARTIFACTS/accessible-about.txt"
xdotool key --clearmodifiers Escape
sleep 0.3
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers Escape
e2e_wait_exit "$pid" 3 || e2e_fail "Escape did not end the program"
echo "PASS: the accessible tree reads as a screen reader needs it"
