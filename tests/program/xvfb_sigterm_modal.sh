#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: with each window
# that waits on its own up (the list management, the design of an existing
# list, Users And Permits, a link's card with its own box up, Options),
# SIGTERM ends the program within 5 seconds, with 0 and without its
# endpoint, and the program then starts again.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"

seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH) VALUES (1, 1, 1, 'Lease', '/srv/docs/lease.txt')" \
  || exit 1

for window in list-management list-designer users card-box options; do
  start_program_read || { echo "($window: the start before it)"; exit 1; }
  if ! /usr/bin/python3 -B "$driver" "$window"; then
    "$probe" "Tallybook Document Management Shell" "$artifacts/sigterm-$window-failed.png" 5
    echo "$window did not come up; the screen is in $artifacts/sigterm-$window-failed.png"
    exit 1
  fi
  kill -TERM "$program_pid"
  for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then
    "$probe" "Tallybook Document Management Shell" "$artifacts/sigterm-$window-stuck.png" 5
    echo "$window: the program was still running 5 s after SIGTERM"
    exit 1
  fi
  wait "$program_pid"; rc=$?
  program_pid=
  [ "$rc" -eq 0 ] || { echo "$window: the program ended with $rc"; exit 1; }
  [ ! -e "$endpoint" ] || { echo "$window: the endpoint was left behind"; exit 1; }
  echo "$window: ended within 5 s of SIGTERM"
done
# The one-program lock went with the last: a new start takes it.
start_program_read || exit 1
end_program || exit 1
echo "each window ended with the program on SIGTERM, and the program started again"
