#!/usr/bin/env bash
# Installs what is missing, builds, and runs the gauge panel. Without a display it runs the
# panel in a virtual X server, saves a screenshot and says where.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${BUILD_DIR:-$here/build}
exe="$build/app/Vorandel MFC Circular 2 Example"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi

shot="$build/panel-screenshot.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" & pid=$!
  for _ in $(seq 1 100); do
    xdotool search --name "Vorandel MFC Circular 2 Example" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1.5
  import -window root "$2"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$exe" "$shot"
echo "No display: the panel ran in a virtual X server. Screenshot: $shot"
