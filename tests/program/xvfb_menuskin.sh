#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home with a folder and a
# link: the File menu is opened and "Tallybook Basis" hovered; the menu must
# be the skin's (icon, tinted gutter, selection border, the frame opened
# under the pushed "File", a shadow over the window behind). The picture is
# kept in the artifacts folder.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"

seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
    "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH, teudat_z) VALUES (1, 1, 1, 'Lease', '/srv/docs/lease.txt', '111')" \
    || exit 1
start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" "$probe" "$artifacts"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/menuskin-failed.png" 3
  echo "the menus are not the skin's; the screen is in $artifacts/menuskin-failed.png"
  exit 1
fi
end_program || exit 1
echo "pictures kept in $artifacts"
