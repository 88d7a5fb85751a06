#!/usr/bin/env bash
# On a bare X server, which has no tray host: closing the window leaves it
# on the screen (minimised, said once) and it can be brought back and used;
# a hidden start shows the window minimised, said once, instead of leaving a
# process nothing can show. Pictures of the screen are kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
mkdir -p "$artifacts"
title="Tallybook Document Management Shell"
# A tray host owns this selection; nothing owns it here.
xprop -root _NET_SYSTEM_TRAY_S0 2>/dev/null | grep -q 'window id' && { echo "a tray host runs"; exit 1; }

# Whether the main window is on the screen (mapped), not only alive.
on_screen() { [ -n "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ]; }

start_program_read || exit 1
"$probe" "$title" "$run_root/before.png" 30 >/dev/null || exit 1
/usr/bin/python3 -B "$driver" close || { echo "(closing)"; exit 1; }
kill -0 "$program_pid" 2>/dev/null || { echo "closing ended the program"; exit 1; }
on_screen || { echo "the closed window is gone from the screen: nothing can show it again"; exit 1; }
"$probe" "$title" "$artifacts/no-tray-after-close.png" 30 >/dev/null || exit 1
# Brought back as a task list does, then used with the mouse.
id=$(xdotool search --onlyvisible --name "^$title\$" | head -1)
xdotool windowmap "$id" windowraise "$id"
/usr/bin/python3 -B "$driver" use || { echo "(after bringing it back)"; exit 1; }
"$probe" "$title" "$artifacts/no-tray-brought-back.png" 30 >/dev/null || exit 1
end_program || exit 1
echo "closed and brought back; pictures kept in $artifacts/no-tray-*.png"

# The hidden start of the session's autostart entry.
rm -rf "$TALLYBOOK_HOME"/* "$XDG_RUNTIME_DIR"/*
start_program_read HIDE || exit 1
/usr/bin/python3 -B "$driver" box || { echo "(hidden start)"; exit 1; }
on_screen || { echo "the hidden start left no window on the screen"; exit 1; }
"$probe" "$title" "$artifacts/no-tray-hidden-start.png" 30 >/dev/null || exit 1
end_program || exit 1
echo "the hidden start shows the window minimised; picture kept in $artifacts/no-tray-hidden-start.png"
