#!/usr/bin/env bash
# The pop-up menus of the link list and of the folder tree, read over the
# accessibility bus as a screen reader reads them.
set -u
program=$1 driver=$2
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1

document="$run_root/files/Lease.txt"
mkdir -p "$(dirname "$document")"
echo "terms" >"$document"

seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'Lease', '$document')" || exit 1

start_program_read || exit 1
/usr/bin/python3 -B "$driver" Docs Lease || { echo "a pop-up menu could not be read"; exit 1; }
end_program || exit 1
echo "the pop-up menus were read with their items"
