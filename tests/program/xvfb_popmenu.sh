#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: a right click on a
# link of the list pops up the single-link menu, and its "Print Document"
# hands the link's path, quotes and all, to the print command (replaced by
# one that records its arguments). A picture of the screen with the menu
# open is kept in the artifacts folder.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1

# The print command records each argument on a line of its own.
recorded=$run_root/printed.txt
mkdir -p "$run_root/bin"
cat >"$run_root/bin/lp" <<PRINTER
#!/bin/sh
printf '%s\\n' "\$@" >>"$recorded"
PRINTER
chmod +x "$run_root/bin/lp"
export PATH=$run_root/bin:$PATH

document="$run_root/files/Lease \"O'Neil\" \$(date).txt"
mkdir -p "$(dirname "$document")"
echo "terms" >"$document"

# The first start makes the databases; the folder and the link go in between.
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'Lease', '${document//\'/\'\'}')" ||
  exit 1

start_program_read || exit 1
mkdir -p "$artifacts"
picture="$probe 'Tallybook Document Management Shell' '$artifacts/popmenu-single-link.png' 5"
if ! /usr/bin/python3 "$driver" "Lease" "$document" "$picture" "$recorded"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/popmenu-failed.png" 5
  echo "the menu did not appear; the screen is in $artifacts/popmenu-failed.png"
  exit 1
fi
end_program || exit 1
echo "the single-link menu printed the link; picture kept in $artifacts/popmenu-single-link.png"
