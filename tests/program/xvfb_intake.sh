#!/usr/bin/env bash
# On an X server with a window manager: while the program runs, the sender
# hands it a file; its card appears, OK stores it, and the link is listed in
# the watch folder. Pictures of the card and of the list are kept.
set -u
program=$1 probe=$2 seed=$3 sender=$4 driver=$5 artifacts=$6
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"

seed_watch_folder "$seed" || exit 1

document="$run_root/docs/Lease O'Neil.pdf"
mkdir -p "$(dirname "$document")"
printf '%%PDF-1.4\n' > "$document"

start_program_read || exit 1
"$sender" "$document" || { echo "the sender failed"; exit 1; }
if ! /usr/bin/python3 -B "$driver" "Lease O'Neil" "$probe" "$artifacts/intake-card.png" \
    "$artifacts/intake-list.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/intake-failed.png" 5
  echo "the screen is in $artifacts/intake-failed.png"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT FOLDER_ID, NAME, PATH FROM T_LINKS")
[ "$stored" = "1|Lease O'Neil|$document" ] || { echo "the database holds: $stored"; exit 1; }
echo "stored: $stored; pictures kept in $artifacts"
