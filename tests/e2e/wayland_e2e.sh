#!/usr/bin/env bash
# The program on a Wayland compositor (a headless weston): it starts natively, names its window and
# its application id, draws its gauges, and a SIGTERM, as a session manager sends it, ends it through
# its own close handling with exit code 0.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
title="Vorandel MFC Circular 2 Example"
app_id="example.vorandel.MFCCircular2Example"

command -v weston-screenshooter >/dev/null || { echo "SKIP: weston-screenshooter is not installed"; exit 77; }
e2e_sandbox_home
e2e_start_weston

# The client's side of the protocol shows what the program asked of the compositor.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" >"$E2E_TMP/program.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
for _ in $(seq 1 100); do
  grep -q "set_title(\"$title\")" "$E2E_TMP/program.log" && break
  kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended: $(tail -n 5 "$E2E_TMP/program.log")"
  sleep 0.1
done
grep -q "xdg_toplevel@[0-9]*\.set_title(\"$title\")" "$E2E_TMP/program.log" || e2e_fail "no window titled \"$title\""
grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$E2E_TMP/program.log" || e2e_fail "the window's app id is not $app_id"
grep -q "wl_shm@\|wl_surface@[0-9]*\.commit" "$E2E_TMP/program.log" || e2e_fail "the program drew nothing"

# The screenshot shows the panel: its face colour over a large part of the output, and the many
# colours of the gauges.
sleep 2
(cd "$E2E_TMP" && timeout 10 weston-screenshooter) || e2e_fail "weston-screenshooter failed"
shot=$(ls "$E2E_TMP"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
[ -n "$shot" ] || e2e_fail "no screenshot was written"
colours=$(convert "$shot" -format %k info:)
[ "$colours" -gt 500 ] || e2e_fail "the screenshot shows only $colours colours: gauges not drawn"
face=$(convert "$shot" -fill black +opaque "#EFEFEF" -fill white -opaque "#EFEFEF" -format "%[fx:int(mean*100)]" info:)
[ "$face" -ge 15 ] || e2e_fail "the panel's face covers only $face % of the screen"
[ -n "${E2E_ARTIFACTS:-}" ] && cp "$shot" "$E2E_ARTIFACTS/panel-wayland.png"

kill -TERM "$pid"
e2e_wait_exit "$pid" 5 || e2e_fail "SIGTERM did not end the program within 5 s"
code=0
wait "$pid" || code=$?
[ "$code" = 0 ] || e2e_fail "the program ended with code $code after SIGTERM"
echo "PASS: Wayland panel titled, with app id $app_id, drawn, ended by SIGTERM"
