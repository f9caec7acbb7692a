# Runs the end-to-end test that sources it again on a private session bus of its own, where an
# accessibility bus can be started as a desktop session would; exits 77 (skipped) where the tools
# for that are missing. Source it first, before lib.sh, with the test's arguments.
if [ -z "${E2E_A11Y_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
  E2E_A11Y_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
