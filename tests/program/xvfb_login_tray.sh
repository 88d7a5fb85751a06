#!/usr/bin/env bash
# On a desktop with a tray host, in a fresh home: an administrator is stored
# and a login at start asked for; the login dialog, minimised, comes back
# with the keyboard from a click on the tray icon; after a menu of the bar the
# tray menu opens against its icon. A picture is kept on a failure.
set -u
program=$1 probe=$2 seed=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
for tool in openbox trayer xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
source "$(dirname "$0")/program_env.sh"
export QT_LOGGING_RULES="tallybook.mainwindow.debug=true"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

seed_main_db || exit 1
QT_QPA_PLATFORM=offscreen "$seed" boss 'Right pass 1' || exit 1

start_tray_host || exit 1

start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" boss 'Right pass 1'; then
  "$probe" panel "$artifacts/login-tray-failed.png" 5 >/dev/null
  echo "the screen is in $artifacts/login-tray-failed.png"
  exit 1
fi
end_program || exit 1
