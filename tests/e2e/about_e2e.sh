#!/usr/bin/env bash
# The About box in a real X server, reached as a person reaches it. The panel's window shows the
# application icon and the window class of its desktop entry. A right click on the panel pops up
# its system menu, A chooses the About item, the box appears centred over the panel while the needles
# go on moving and the panel takes no clicks, Enter closes it and the panel carries on. Alt+Space
# brings the menu back for a second, fresh box, which Escape closes.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
title="Vorandel MFC Circular 2 Example"
about_title="About Vorandel MFC Circular 2 Example"
artifacts=${E2E_ARTIFACTS:-$E2E_TMP}

e2e_start_x
e2e_sandbox_home

e2e_start_program "$program"
pid=$E2E_PROGRAM_PID

# x y width height of a window.
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                           /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}

visible_windows() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort
}

# Waits up to two seconds for a visible window of the program that was not there before; prints it.
wait_new_window() {
  local before=$1 now
  for _ in $(seq 1 20); do
    now=$(comm -13 <(echo "$before") <(visible_windows))
    [ -n "$now" ] && { echo "$now" | head -n 1; return 0; }
    sleep 0.1
  done
  return 1
}

# The program's visible window titled $1 (xdotool's conditions are all required here).
window_titled() {
  xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -n 1
}

wait_titled() {
  local id
  for _ in $(seq 1 50); do
    id=$(window_titled "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

wait_gone() {
  for _ in $(seq 1 20); do
    [ -z "$(window_titled "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

win=$(wait_titled "$title") || e2e_fail "the panel did not appear"
read -r px py pw ph < <(geometry_of "$win")

# The window carries the application icon at the sizes the taskbar and the title bar ask for, and
# the window class that the desktop entry names, so that the taskbar matches the window to it.
icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
for size in 16 32 48; do
  grep -q "Icon ($size x $size)" <<<"$icons" || e2e_fail "the window has no ${size}-pixel icon (it has: $icons)"
done
wm_class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$here/../../dist/example.vorandel.MFCCircular2Example.desktop")
[ "$wm_class" = "$entry_class" ] || e2e_fail "window class \"$wm_class\" is not the desktop entry's \"$entry_class\""

# A right click in the client area pops up the system menu.
before=$(visible_windows)
xdotool mousemove --sync $((px + 200)) $((py + 150)) click 3
menu=$(wait_new_window "$before") || e2e_fail "a right click showed no menu"
sleep 0.2
import -window root "$artifacts/about_menu.png"

# Its About item's mnemonic opens the box.
xdotool key --clearmodifiers a
box=$(wait_titled "$about_title") || e2e_fail "choosing About showed no About box"
xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$menu" && e2e_fail "the menu stayed open"
sleep 0.3
import -window root "$artifacts/about_box.png"

read -r bx by bw bh < <(geometry_of "$box")
[ "$bw" = 255 ] && [ "$bh" = 101 ] || e2e_fail "About box is ${bw}x${bh}, expected 255x101 (170 by 62 dialog units)"
dx=$(( (bx + bw / 2) - (px + pw / 2) )); dy=$(( (by + bh / 2) - (py + ph / 2) ))
[ "${dx#-}" -le 3 ] && [ "${dy#-}" -le 3 ] || e2e_fail "About box is not centred over the panel (off by $dx, $dy)"

# The box shows its icon and text: many colours in the icon's corner, dark text beside it.
import -window "$box" "$E2E_TMP/box.png"
icon_colours=$(convert "$E2E_TMP/box.png" -crop 32x32+21+23 +repage -format %k info:)
[ "$icon_colours" -gt 40 ] || e2e_fail "the About box shows no icon ($icon_colours colours where it stands)"

# The needles go on moving behind the box: the panel's top row, clear of the box, changes.
import -window "$win" -crop 550x125+0+0 "$E2E_TMP/row1.png"
sleep 1
import -window "$win" -crop 550x125+0+0 "$E2E_TMP/row2.png"
changed=$(compare -metric AE "$E2E_TMP/row1.png" "$E2E_TMP/row2.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 50 ] 2>/dev/null || e2e_fail "needles stood still while the About box was open ($changed pixels changed)"

# The panel takes no input meanwhile: a right click on it shows no menu.
before=$(visible_windows)
xdotool mousemove --sync $((px + 100)) $((py + 500)) click 3
wait_new_window "$before" >/dev/null && e2e_fail "the panel showed its menu while the About box was open"

# Enter presses the default OK button.
xdotool mousemove --sync $((bx + 10)) $((by + 10))
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_gone "$about_title" || e2e_fail "Enter did not close the About box"
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended with the About box"

# The panel carries on: its needles move, and Alt+Space brings the menu back for a second box.
# A needle that reaches its target picks the same one again until the calendar second turns, so
# the panel may stand still for up to a second: look again until it has moved, for two seconds.
import -window "$win" "$E2E_TMP/after1.png"
for _ in 1 2 3 4; do
  sleep 0.6
  import -window "$win" "$E2E_TMP/after2.png"
  changed=$(compare -metric AE "$E2E_TMP/after1.png" "$E2E_TMP/after2.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt 50 ] 2>/dev/null && break
done
[ "${changed%% *}" -gt 50 ] 2>/dev/null || e2e_fail "the panel stopped after the About box ($changed pixels changed)"
xdotool windowfocus --sync "$win" 2>/dev/null || true
before=$(visible_windows)
xdotool key --clearmodifiers alt+space
wait_new_window "$before" >/dev/null || e2e_fail "Alt+Space showed no menu"
xdotool key --clearmodifiers a
wait_titled "$about_title" >/dev/null || e2e_fail "the second About box did not appear"
xdotool key --clearmodifiers Escape
wait_gone "$about_title" || e2e_fail "Escape did not close the second About box"
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended with the second About box"

# Escape on the panel still ends the program.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers Escape
e2e_wait_exit "$pid" 2.0 || e2e_fail "Escape did not end the program after the About box"

echo "About box end-to-end: passed"
