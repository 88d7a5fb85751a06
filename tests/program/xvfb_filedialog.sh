#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: the "Add Link" button opens the
# file-selection dialog with the shell's folder tree; the user opens the home
# folder and picks a folder with the mouse, its files show, and the file
# chosen becomes a link. A picture of the dialog is kept in the artifacts.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
# The dialog builds its tree when it becomes the active window: that takes
# a window manager.
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1

export HOME=$run_root/user
mkdir -p "$HOME/Letters" "$HOME/Scans"
echo "scanned" > "$HOME/Scans/report.pdf"
echo "kept" > "$HOME/Scans/notes.txt"

# The first start makes the databases; the folder goes in between.
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (2, 'Letters')" || exit 1

start_program_read || exit 1
mkdir -p "$artifacts"
if ! /usr/bin/python3 "$driver" "$probe" "$artifacts/file-dialog-tree.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/file-dialog-failed.png" 5
  echo "no file was taken; the screen is in $artifacts/file-dialog-failed.png"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT f.FOLDER_NAME FROM T_LINKS l JOIN T_FOLDERS f ON f.FOLDER_ID = l.FOLDER_ID")
[ "$stored" = "Docs" ] || { echo "the link was stored in '$stored', not in Docs"; exit 1; }
echo "a folder chosen with the mouse in the file dialog's tree; picture in $artifacts/file-dialog-tree.png"
