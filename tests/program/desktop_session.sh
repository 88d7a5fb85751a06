# Sourced first by the tests that drive the program as a user would: skips
# the test (77) when a tool is missing, then runs it again on a session bus
# of its own, on which the accessibility tree travels.
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "no session bus: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "no accessibility client (gir1.2-atspi-2.0): skipped"; exit 77; }
# The accessibility bus keeps its socket in the session's cache folder: one
# of this run's own, so that no other session's bus removes or replaces it
# (cleanup_program removes it).
if [ -z "${TALLYBOOK_DESKTOP_SESSION:-}" ]; then
  TALLYBOOK_BUS_CACHE=$(mktemp -d)
  export TALLYBOOK_BUS_CACHE XDG_CACHE_HOME=$TALLYBOOK_BUS_CACHE
  exec env TALLYBOOK_DESKTOP_SESSION=1 dbus-run-session -- bash "$0" "$@" 2> >(grep --line-buffered -v '^dbus-daemon' >&2)
fi
