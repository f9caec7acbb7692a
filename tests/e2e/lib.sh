# Shared helpers of the end-to-end tests: a private X server, a sandboxed home, the program's window.
# Source it; it cleans up after itself when the test's shell exits.

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d)

e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a display it chooses itself and exports DISPLAY. Exits 77 (skipped) when there is
# no Xvfb. -displayfd avoids racing other servers for a number; -noreset keeps the server up between
# the programs of one test.
e2e_start_x() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  local fifo="$E2E_TMP/displayfd" n=""
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  read -r -t 10 n <"$fifo" || true
  [ -n "$n" ] || e2e_fail "no X server could be started: $(cat "$E2E_TMP/xvfb.log")"
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  e2e_fail "the X server on $DISPLAY does not answer"
}

# Starts openbox on the test's X server and waits until it manages windows. Exits 77 (skipped)
# when openbox is not installed.
e2e_start_openbox() {
  command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 77; }
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  e2e_fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
}

# A home directory of the test's own, empty, with the XDG directories below it.
e2e_sandbox_home() {
  export HOME="$E2E_TMP/home"
  mkdir -p "$HOME"
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
}

# Starts a headless weston of the test's own and exports WAYLAND_DISPLAY; call e2e_sandbox_home
# first. Exits 77 (skipped) without weston or Qt's Wayland platform. The headless back end draws
# nothing without a renderer; pixman makes screenshots possible, and --debug lets a client take them.
e2e_start_weston() {
  command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
  local plugin_dir socket="wayland-e2e-$$"
  plugin_dir=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
  ls "$plugin_dir"/platforms/libqwayland-*.so >/dev/null 2>&1 || { echo "SKIP: Qt's Wayland platform is not installed"; exit 77; }
  unset DISPLAY
  weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 --debug \
    --width=1024 --height=768 >"$E2E_TMP/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 1 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || e2e_fail "weston did not start: $(cat "$E2E_TMP/weston.log")"
  export WAYLAND_DISPLAY=$socket
}

# Starts the program in the background; its pid is in E2E_PROGRAM_PID.
e2e_start_program() {
  "$@" >"$E2E_TMP/program.log" 2>&1 &
  E2E_PROGRAM_PID=$!
  E2E_PIDS+=("$E2E_PROGRAM_PID")
}

# Prints the id of the visible window of a process whose title is $2, waiting up to 10 seconds.
e2e_wait_window() {
  local pid=$1 title=$2 id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds (decimal) for process $1 to end; fails when it does not.
e2e_wait_exit() {
  local pid=$1 limit=$2 tenths
  tenths=$(awk -v s="$limit" 'BEGIN { print int(s * 10) }')
  for _ in $(seq 1 "$tenths"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && return 1
  return 0
}

# Sends signal $2 (TERM, INT, HUP) to process $1, a child of the test's shell, and fails unless it
# ends within $3 seconds with exit code 0; $4 says when, for the messages.
e2e_expect_clean_end() {
  local pid=$1 signal=$2 limit=$3 when=$4 code=0
  kill -"$signal" "$pid"
  e2e_wait_exit "$pid" "$limit" || e2e_fail "the program did not end within $limit s of SIG$signal $when"
  wait "$pid" || code=$?
  [ "$code" = 0 ] || e2e_fail "SIG$signal $when ended the program with code $code, expected 0"
}

# Recording stand-ins for desktop applications: `recorder NAME` makes a script that writes its
# arguments, one a line, into $E2E_OUT/NAME, a file that appears whole.
E2E_OUT="$E2E_TMP/out"
mkdir -p "$E2E_OUT" "$E2E_TMP/bin"
recorder() {
  cat >"$E2E_TMP/bin/$1" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >"$E2E_OUT/$1.partial" && mv "$E2E_OUT/$1.partial" "$E2E_OUT/$1"
SCRIPT
  chmod +x "$E2E_TMP/bin/$1"
}

# A fresh desktop numbered $1 whose application entries "name=types" are the recorders, each the
# default for its types; it clears earlier recordings.
desktop() {
  local root="$E2E_TMP/desktop$1"; shift
  mkdir -p "$root/data/applications" "$root/config"
  echo "[Default Applications]" >"$root/config/mimeapps.list"
  local entry name types type
  for entry in "$@"; do
    name=${entry%%=*} types=${entry#*=}
    printf '[Desktop Entry]\nType=Application\nName=Recording %s\nExec=%s %%u\nMimeType=%s\n' \
      "$name" "$E2E_TMP/bin/$name" "$types" >"$root/data/applications/rec$name.desktop"
    IFS=';' read -ra list <<<"$types"
    for type in "${list[@]}"; do echo "$type=rec$name.desktop" >>"$root/config/mimeapps.list"; done
  done
  export XDG_DATA_HOME="$root/data" XDG_DATA_DIRS="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CONFIG_DIRS="$root/config"
  rm -f "$E2E_OUT"/*
}

# Waits up to five seconds for a recording and checks that it holds exactly the expected lines.
expect_recording() {
  local file="$E2E_OUT/$1" expected=$2
  for _ in $(seq 1 50); do [ -e "$file" ] && break; sleep 0.1; done
  [ -e "$file" ] || e2e_fail "the $1 recorder was not started"
  [ "$(cat "$file")" = "$expected" ] || e2e_fail "the $1 recorder got '$(cat "$file")', expected '$expected'"
  rm -f "$file"
}
