#!/usr/bin/env bash
# The two address labels of the program in a real X server, driven as a person would, on a desktop of
# the test's own whose browser and mail client are recording scripts:
#   1. with handlers for web and mail addresses: hovering the web label turns it red, a click opens
#      exactly its address in the browser and leaves it purple; the e-mail label reaches the mail client;
#   2. with only a handler for web pages: both labels fall back to the web-page command, which gets
#      the label's text unchanged;
#   3. with no handler at all: a click brings up the failure box, and the panel stays usable after it
#      is closed, with the keyboard or the mouse.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
title="Vorandel MFC Circular 2 Example"

# A private X server on a display that the server picks itself, so that tests running side by side
# never share one. It does not reset when its last client goes, so that the next copy of the program
# never meets a server in the middle of a reset.
start_x() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  Xvfb -displayfd 5 -noreset -screen 0 1280x800x24 -nolisten tcp 5>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 1 100); do
    [ -s "$E2E_TMP/display" ] && break
    sleep 0.1
  done
  [ -s "$E2E_TMP/display" ] || e2e_fail "no X server could be started"
  export DISPLAY=":$(head -n 1 "$E2E_TMP/display")"
  xdpyinfo >/dev/null 2>&1 || e2e_fail "the X server on $DISPLAY does not answer"
}

start_x
e2e_sandbox_home
# No session bus: the desktop's launcher does not wait for one, and none is started.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus"
out=$E2E_OUT
recorder browser
recorder mail

# Points inside the two labels, in the panel's client area; the labels stand at 5,342 and 5,356 dialog units.
web_x=14 web_y=562 mail_x=14 mail_y=585

start() {
  e2e_start_program "$program"
  pid=$E2E_PROGRAM_PID
  win=$(e2e_wait_window "$pid" "$title") || { cat "$E2E_TMP/program.log"; e2e_fail "the panel did not appear"; }
  sleep 0.3
}

click_at() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.3
  xdotool click 1
}

# Pixels of a colour in the web label's box.
count_colour() {
  import -window root "$E2E_TMP/shot.png"
  local position
  position=$(xdotool getwindowgeometry "$win" | awk '/Position:/ { print $2 }')
  local x=${position%,*} y=${position#*,}
  convert "$E2E_TMP/shot.png" -crop "200x14+$((x + 8))+$((y + 556))" +repage -fuzz 12% -fill black +opaque "$1" \
    -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}

visible_windows() {
  xdotool search --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | sort || true
}

finish() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key --clearmodifiers Escape
  e2e_wait_exit "$pid" 2.0 || e2e_fail "Escape did not end the program"
  wait "$pid" || { cat "$E2E_TMP/program.log"; e2e_fail "the program ended with an error"; }
}

# 1. The desktop opens web and mail addresses.
desktop 1 "browser=text/html;x-scheme-handler/http;x-scheme-handler/https" "mail=x-scheme-handler/mailto"
start
[ "$(count_colour 'rgb(0,0,238)')" -gt 30 ] || e2e_fail "the web label is not drawn in the link colour"
xdotool mousemove --window "$win" "$web_x" "$web_y"
sleep 0.3
[ "$(count_colour 'rgb(255,0,0)')" -gt 30 ] || e2e_fail "the web label did not turn red under the pointer"
xdotool click 1
expect_recording browser "http://www.vorandel.example"
click_at "$mail_x" "$mail_y"
expect_recording mail "mailto:support@vorandel.example"
# Away from both labels, the web label shows that its address was opened.
xdotool mousemove --window "$win" 400 300
sleep 0.4
[ "$(count_colour 'rgb(85,26,139)')" -gt 30 ] || e2e_fail "the opened web label is not drawn in the visited colour"
[ "$(count_colour 'rgb(255,0,0)')" -eq 0 ] || e2e_fail "the web label stayed red after the pointer left"
[ "$(visible_windows)" = "$win" ] || e2e_fail "a window other than the panel appeared"
finish

# 2. Only web pages have a handler: the labels' texts go to its command as they are.
desktop 2 "browser=text/html"
start
click_at "$web_x" "$web_y"
expect_recording browser "www.vorandel.example"
click_at "$mail_x" "$mail_y"
expect_recording browser "support@vorandel.example"
[ "$(visible_windows)" = "$win" ] || e2e_fail "a failure was reported although the web-page command ran"
finish

# 3. Nothing can open the addresses: the failure box, closed once with Enter and once with its OK
#    button; then the panel ends.
desktop 3
start
for target in "$web_x $web_y" "$mail_x $mail_y"; do
  click_at $target
  box=""
  for _ in $(seq 1 50); do
    box=$(visible_windows | grep -vx "$win" | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || e2e_fail "no failure box appeared for the label at $target"
  [ "$(xdotool getwindowname "$box")" = "$title" ] || e2e_fail "the failure box has the wrong caption"
  if [ "$target" = "$web_x $web_y" ]; then
    # Enter presses its one button, and reaches neither the panel nor the label.
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --clearmodifiers Return
  else
    # Its one button, OK, sits at the bottom right.
    geometry=$(xdotool getwindowgeometry "$box" | awk '/Geometry:/ { print $2 }')
    xdotool mousemove --window "$box" $((${geometry%x*} - 51)) $((${geometry#*x} - 23))
    sleep 0.2
    xdotool click 1
  fi
  for _ in $(seq 1 30); do [ "$(visible_windows)" = "$win" ] && break; sleep 0.1; done
  [ "$(visible_windows)" = "$win" ] || e2e_fail "the failure box did not close, or the panel went with it"
done
[ -z "$(ls -A "$out")" ] || e2e_fail "a recorder ran although no handler was set"
finish

echo "hyperlink end-to-end: passed"
