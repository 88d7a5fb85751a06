#!/usr/bin/env bash
# On a desktop with a tray host (trayer), in a fresh home: a start after a
# minimised start on a desktop without one comes up on the screen; windows
# closed by the window manager or hidden in the tray come back raised and
# active; a hidden start waits in the tray. A picture is kept on a failure.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
for tool in openbox trayer xwininfo; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
source "$(dirname "$0")/program_env.sh"
# What the program did with the tray's clicks goes with a failure's message.
export QT_LOGGING_RULES="tallybook.mainwindow.debug=true"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"
title="Tallybook Document Management Shell"

failed() {
  # The main window may be hidden in the tray; then the panel is pictured.
  "$probe" "$title" "$artifacts/tray-$1-failed.png" 5 >/dev/null ||
    "$probe" panel "$artifacts/tray-$1-failed.png" 5 >/dev/null
  echo "$1 failed; the screen is in $artifacts/tray-$1-failed.png"
  exit 1
}

start_program() {
  start_program_read "$@" || exit 1
}

# The first start makes the databases; the folder and the link go in between.
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH) VALUES (1, 1, 1, 'Lease', '/srv/docs/lease.txt')" \
  || exit 1

# Still without a tray: the hidden start minimises the window; the user
# brings it up from the task list, closes it (minimised again) and ends.
start_program HIDE
/usr/bin/python3 -B "$(dirname "$0")/drive_no_tray.py" box || failed minimised-start
id=$(xdotool search --name "^$title\$" | head -1)
xdotool windowactivate --sync "$id"
/usr/bin/python3 -B "$driver" shown || failed minimised-start
xdotool key alt+F4
end_program || exit 1

start_tray_host || exit 1

start_program
/usr/bin/python3 -B "$driver" shown || failed start-after-minimised
/usr/bin/python3 -B "$driver" windows || failed windows
end_program || exit 1
echo "windows closed by the window manager or hidden in the tray came back"

start_program HIDE
/usr/bin/python3 -B "$driver" hidden || failed hidden-start
end_program || exit 1
echo "the hidden start waited in the tray and came back from its icon"
