#!/usr/bin/env bash
# What a screen reader hears of a gauge whose look has zones: on a private session bus with its own
# accessibility bus, a needle sent into the warning zone and then dithering on its edge is told of
# once, as a change of the gauge's description that says the zone. The gauge is the widget, or with
# --quick the Qt Quick item in a QML scene that writes nothing of accessibility.
#   zone_announcement_e2e.sh ZONE-STEPS [--quick]
here=$(cd "$(dirname "$0")" && pwd)
program=$1
mode=${2:-}
case $mode in
  "") dial_name=Tachometer; quick=() ;;
  --quick) dial_name=Gauge; quick=(--quick) ;;
  *) echo "usage: $0 ZONE-STEPS [--quick]" >&2; exit 2 ;;
esac
. "$here/a11y_bus.sh"
. "$here/lib.sh"

e2e_start_x
e2e_sandbox_home
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/at-spi.log" 2>&1 &
E2E_PIDS+=($!)

start="$E2E_TMP/listening"
# Into the warning zone (60 to 80), to and fro across its lower edge, and on within it.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 e2e_start_program "$program" "${quick[@]}" "$here/data/zoned-dial.json" "$start" 300 \
  50 65 59 61 59 61 70 75
pid=$E2E_PROGRAM_PID
win=$(e2e_wait_window "$pid" "zone-steps") || e2e_fail "the gauge did not appear: $(cat "$E2E_TMP/program.log")"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.5

/usr/bin/python3 "$here/a11y_tree.py" zone-announcement "$start" 5 "$dial_name" zone-steps >"$E2E_TMP/zone.txt" 2>&1 \
  || { cat "$E2E_TMP/zone.txt"; e2e_fail "the zone's announcement"; }
cat "$E2E_TMP/zone.txt"
grep -q "zone-steps: done" "$E2E_TMP/program.log" || e2e_fail "the needle did not go through its values: $(cat "$E2E_TMP/program.log")"
[ -n "${E2E_ARTIFACTS:-}" ] && cp "$E2E_TMP/zone.txt" "$E2E_ARTIFACTS/accessible-zone${mode:+-quick}.txt"
echo "PASS: entering the warning zone is told once${mode:+ (Qt Quick item)}"
