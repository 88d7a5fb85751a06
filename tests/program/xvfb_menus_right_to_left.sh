#!/usr/bin/env bash
# Right to left (Hebrew) on an X server with a window manager: the Folders
# menu is opened from the bar; its frame must end where the pushed item ends,
# with the frame's shadow and the item's on the left, as the left-to-right
# menu mirrored. The picture is kept in the artifacts folder.
set -u
program=$1 seed=$2 probe=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"

seed_main_db || exit 1
"$seed" HEB >/dev/null || { echo "no language stored"; exit 1; }
start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" "$probe" "$artifacts"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/menus-rtl-failed.png" 3
  echo "the right-to-left menu is not placed as the bar item; the screen is in $artifacts/menus-rtl-failed.png"
  exit 1
fi
end_program || exit 1
echo "picture kept in $artifacts"
