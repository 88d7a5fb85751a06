#!/usr/bin/env bash
# The folder tree under a window manager: Delete after a slow click on a
# folder deletes the folder (after a question naming it), the selected folder
# is selected again at the next start, and a new folder comes up to be named.
set -u
program=$1 driver=$2
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1

seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (2, 'Keep')" \
  "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (3, 'Spare')" || exit 1

for phase in delete again; do
  start_program_read || exit 1
  /usr/bin/python3 -B "$driver" "$phase" || { echo "phase $phase failed"; exit 1; }
  end_program || exit 1
done
left=$(main_db_sql "SELECT FOLDER_NAME FROM T_FOLDERS ORDER BY FOLDER_ID" | tr '\n' ' ')
[ "$left" = "Docs Spare Fresh " ] || { echo "the folders left: $left"; exit 1; }
echo "deleted after a slow click, kept selected across a start, a new folder named"
