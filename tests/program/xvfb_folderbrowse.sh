#!/usr/bin/env bash
# On a bare X server in a fresh home: the folder card's scan-folder button
# opens the folder dialog, the user goes into the home folder with the
# keyboard and chooses a folder; the card's box then holds its path. A
# picture of the dialog is kept in the artifacts folder.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1

# The user's own folders: the dialog lists them under "Home".
export HOME=$run_root/user
mkdir -p "$HOME/Letters" "$HOME/Scans"

# The first start makes the databases; the folder goes in between.
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" || exit 1

start_program_read || exit 1
mkdir -p "$artifacts"
if ! /usr/bin/python3 "$driver" "$HOME/Scans" "$probe" "$artifacts/folder-browse.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/folder-browse-failed.png" 5
  echo "no folder was chosen; the screen is in $artifacts/folder-browse-failed.png"
  exit 1
fi
end_program || exit 1
echo "a folder chosen in the folder dialog; picture kept in $artifacts/folder-browse.png"
