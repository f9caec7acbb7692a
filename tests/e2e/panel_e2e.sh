#!/usr/bin/env bash
# The program in a real X server, driven as a person would: the panel appears with its title and
# size, its gauges are drawn and move, two copies run side by side, Escape ends it at once, and the
# run writes nothing into an empty home directory.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
title="Vorandel MFC Circular 2 Example"

e2e_start_x
e2e_sandbox_home

e2e_start_program "$program"
pid=$E2E_PROGRAM_PID
win=$(e2e_wait_window "$pid" "$title") || e2e_fail "the panel did not appear"

geometry=$(xwininfo -id "$win")
width=$(awk '/^  Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/^  Height:/ { print $2 }' <<<"$geometry")
[ "$width" = 822 ] && [ "$height" = 606 ] || e2e_fail "panel is ${width}x${height}, expected 822x606"
[ "$(xdotool getwindowname "$win")" = "$title" ] || e2e_fail "wrong title"

sleep 0.5
import -window "$win" "$E2E_TMP/first.png"
sleep 1
import -window "$win" "$E2E_TMP/second.png"
colours=$(convert "$E2E_TMP/first.png" -format %k info:)
[ "$colours" -gt 500 ] || e2e_fail "the panel shows only $colours colours: gauges not drawn"
changed=$(compare -metric AE "$E2E_TMP/first.png" "$E2E_TMP/second.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 50 ] 2>/dev/null || e2e_fail "needles did not move in a second ($changed pixels changed)"
[ -n "${E2E_ARTIFACTS:-}" ] && cp "$E2E_TMP/second.png" "$E2E_ARTIFACTS/panel.png"

# A second copy runs beside the first; neither notices the other.
e2e_start_program "$program"
pid2=$E2E_PROGRAM_PID
e2e_wait_window "$pid2" "$title" >/dev/null || e2e_fail "the second copy did not appear"
kill -0 "$pid" || e2e_fail "the first copy ended when the second started"
kill "$pid2"

# Escape ends the panel, and with it the process, within a second.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers Escape
e2e_wait_exit "$pid" 1.0 || e2e_fail "Escape did not end the program within a second"
wait "$pid" 2>/dev/null || true

# Nothing written but what the desktop libraries keep for themselves: their caches, and the address
# of the session bus that D-Bus starts when the desktop has none.
written=$(cd "$HOME" && find . -mindepth 1 -not -path './.cache' -not -path './.cache/*' \
  -not -path './.dbus' -not -path './.dbus/*' | sort)
[ -z "$written" ] || e2e_fail "the program wrote into the home directory: $written"

echo "panel end-to-end: passed"
