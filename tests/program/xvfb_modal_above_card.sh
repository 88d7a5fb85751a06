#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: with a link's card
# open (it stays on top), Folders > Folder Card and Links > Open With open
# their windows above the card, where a click reaches them; a picture of each
# is kept in the artifacts folder.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
recording_desktop
mkdir -p "$artifacts"
document=$run_root/lease.txt
echo "terms" >"$document"
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH) VALUES (1, 1, 1, 'Lease', '$document')" \
  || exit 1
start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" Lease 001 "$probe" "$artifacts/modal-above-card"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/modal-above-card-failed.png" 5
  echo "the screen is in $artifacts/modal-above-card-failed.png"
  exit 1
fi
end_program || exit 1
