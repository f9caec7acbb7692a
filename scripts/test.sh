#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against that build: first the plain build
# and the static analysis of our code, then the same suite built with clang's address and
# undefined-behaviour sanitizers, with short runs of the fuzzers and the leak check.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"

jobs=$(nproc)
build=${BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
BUILD_DIR="$build" bash "$here/scripts/analyze.sh"

if [ "${VORANDEL_SKIP_SANITIZERS:-0}" != 1 ]; then
  san=${SAN_BUILD_DIR:-$here/build-sanitize}
  CC=clang CXX=clang++ cmake -S "$here" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORANDEL_SANITIZE=ON -DVORANDEL_FUZZ=ON -DVORANDEL_BENCHMARKS=OFF >/dev/null
  cmake --build "$san" -j "$jobs"
  # Leaks are checked by their own test, which knows what the desktop libraries keep until exit.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  (cd "$san" && ctest --output-on-failure -j "$jobs" --timeout 900)
fi
