#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home, with SANE's test
# scanner as the only scanner and "Scan To Folder" set to a folder of the
# run: a folder is added, the "AddNewScan" button opens the scan window, PDF
# is chosen, two pages are scanned (next after the first, stop after the
# second) and saved. The link must be listed and stored, and its file must
# hold two pages; a picture of the scan window with its preview is kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
command -v pdfinfo >/dev/null || { echo "no pdfinfo: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT

source "$(dirname "$0")/sane_test_scanner.sh"
scans=$run_root/scans
mkdir -p "$scans"

start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

# The first start makes the settings store; "Scan To Folder" goes in between.
"$program" &
program_pid=$!
wait_for_endpoint || exit 1
end_program || exit 1
/usr/bin/python3 - "$TALLYBOOK_HOME/settings/HKEY_LOCAL_MACHINE.json" "$scans" <<'PY' || exit 1
import json, os, sys
path, folder = sys.argv[1:3]
with open(path) as f:
    store = json.load(f)
key = next((k for k in store["keys"] if k.lower() == "software\\tallybook"), "SOFTWARE\\Tallybook")
store["keys"].setdefault(key, {})["Scan To Folder"] = {"type": "REG_SZ", "data": folder}
tmp = path + ".new"
with open(tmp, "w") as f:
    json.dump(store, f)
os.chmod(tmp, 0o600)
os.replace(tmp, path)
PY

start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" "$probe" "$artifacts/scan-window.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/scan-failed.png" 5
  echo "the scan was not filed; the screen is in $artifacts/scan-failed.png"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT F.FOLDER_NAME, L.NAME, L.PATH FROM T_LINKS L JOIN T_FOLDERS F ON F.FOLDER_ID = L.FOLDER_ID")
echo "stored: $stored"
file=$scans/00000000.pdf
[ "$stored" = "New Folder|00000000|$file" ] || { echo "the database holds: $stored"; exit 1; }
pages=$(pdfinfo "$file" 2>/dev/null | awk '/^Pages:/ {print $2}')
[ "$pages" = 2 ] || { echo "the scanned file holds ${pages:-no} pages"; exit 1; }
echo "a two-page scan filed as a link; picture kept in $artifacts/scan-window.png"
