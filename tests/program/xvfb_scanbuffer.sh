#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home, with SANE's test
# scanner as the only scanner: "Scan with images buffer" in the Folders menu
# opens the scan-buffer window for a folder with a scan directory; three
# pages are scanned into the buffer, the second is saved as page.jpg in the
# folder's scan directory. The link must be listed and stored, a JPEG must
# lie at its path, and the other two pages must stay in the buffer; a
# picture of the window with its thumbnails and preview is kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT

source "$(dirname "$0")/sane_test_scanner.sh"
scans=$run_root/scans
mkdir -p "$scans"

start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

# The first start makes the databases; the folder with its scan directory
# goes in between.
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME, SCAN_STORE) VALUES (1, 'Docs', '$scans')" || exit 1

start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" "$probe" "$artifacts/scan-buffer-window.png" "$scans/page.jpg"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/scan-buffer-failed.png" 5
  echo "the page was not filed; the screen is in $artifacts/scan-buffer-failed.png"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT F.FOLDER_NAME, L.NAME, L.PATH FROM T_LINKS L JOIN T_FOLDERS F ON F.FOLDER_ID = L.FOLDER_ID")
echo "stored: $stored"
[ "$stored" = "Docs|page|$scans/page.jpg" ] || { echo "the database holds: $stored"; exit 1; }
magic=$(head -c 3 "$scans/page.jpg" | od -An -tx1 | tr -d ' \n')
[ "$magic" = ffd8ff ] || { echo "no JPEG at $scans/page.jpg (it begins with ${magic:-nothing})"; exit 1; }
left=$(cd "$TALLYBOOK_HOME/scanbuffer" && ls | tr '\n' ' ')
[ "$left" = "temp1.bmp temp3.bmp " ] || { echo "the buffer holds: $left"; exit 1; }
echo "the second of three buffered pages filed as a JPEG link; picture kept in $artifacts/scan-buffer-window.png"
