#!/usr/bin/env bash
# Static analysis of our own code with the build's compile database (build/ or $BUILD_DIR):
# clang-tidy with the checks of .clang-tidy, then cppcheck. Any finding fails the run.
# Suppressions stand in the code beside what they excuse, each with its reason.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cd "$here"

mapfile -t sources < <(git ls-files '*.cpp' | grep -v -E '^examples/|/fuzz/')
echo "clang-tidy: ${#sources[@]} files"
log=$(mktemp)
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "${sources[@]/#/$here/}" >"$log" 2>&1 || true
if grep -q -E "warning:|error:" "$log"; then
  grep -E "warning:|error:" "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy: findings above"
  exit 1
fi
echo "clang-tidy: no findings"

# cppcheck does not know GoogleTest's macros, so the tests are left to clang-tidy; Qt's class macros
# (Q_OBJECT, Q_PROPERTY) it reads from scripts/cppcheck-qt.cfg.
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ --library=scripts/cppcheck-qt.cfg -I . \
  --suppress=missingIncludeSystem --inline-suppr --error-exitcode=1 -q -j "$(nproc)" \
  -i panel/tests -i hyperlink/tests -i platform/tests -i gaugectl/core/tests -i gaugectl/format/tests -i res/tests -i res/looks/tests \
  -i gauge/tests -i binfmt/tests -i gaugectl/designer/tests -i gaugectl/quick/tests -i gaugectl/control/tests \
  app panel gauge hyperlink platform gaugectl res binfmt
echo "cppcheck: no findings"
