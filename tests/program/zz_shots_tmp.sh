#!/usr/bin/env bash
set -u
source /work/wt/ui/tests/program/desktop_session.sh
program=$1 tag=$2 out=$3
source /work/wt/ui/tests/program/program_env.sh
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1
document="$run_root/files/Lease.txt"; mkdir -p "$run_root/files"; echo terms > "$document"
"$program" & program_pid=$!
wait_for_endpoint || exit 1
end_program || exit 1
main_db_sql "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'Lease', '$document')"
/work/wt/ui/build/tests/program/tallybook_settings_seed HEB
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" & program_pid=$!
wait_for_endpoint || exit 1
/usr/bin/python3 -B /tmp/ui_shots/shots.py "$out" "$tag"; echo "rc $?"
