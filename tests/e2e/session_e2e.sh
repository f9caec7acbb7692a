#!/usr/bin/env bash
# How the program ends from outside: SIGTERM (a session's end), SIGINT (Ctrl+C) and SIGHUP (a
# terminal's hang-up) each close the panel through its own handling and the program exits 0 within
# two seconds. Under an address-space limit too tight for Qt to start its threads, the program ends
# with a message and exit code 1 instead of hanging.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=$1
title="Vorandel MFC Circular 2 Example"

e2e_start_x
e2e_sandbox_home

for signal in TERM INT HUP; do
  # A background job of a shell starts with SIGINT ignored; a terminal's program does not.
  e2e_start_program env --default-signal=INT,HUP "$program"
  pid=$E2E_PROGRAM_PID
  e2e_wait_window "$pid" "$title" >/dev/null || e2e_fail "the panel did not appear"
  sleep 0.3
  e2e_expect_clean_end "$pid" "$signal" 2.0 "with the panel open"
done

# 100 MB of address space: too little for the thread that Qt's session bus connection needs. (A
# build with AddressSanitizer cannot start at all under such a limit.)
if grep -q __asan_init "$program"; then
  echo "session end-to-end: passed (the address-space case skipped in a sanitizer build)"
  exit 0
fi
( ulimit -v 100000; exec "$program" ) >"$E2E_TMP/limited.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
e2e_wait_exit "$pid" 10 || e2e_fail "under a 100 MB address-space limit the program hangs: $(cat "$E2E_TMP/limited.log")"
code=0
wait "$pid" || code=$?
[ "$code" = 1 ] || e2e_fail "under a 100 MB address-space limit the program ended with code $code, expected 1"
grep -q "cannot start a thread" "$E2E_TMP/limited.log" || e2e_fail "no message on the failed start: $(cat "$E2E_TMP/limited.log")"

echo "session end-to-end: passed"
