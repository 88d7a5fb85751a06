#!/usr/bin/env bash
# On a bare X server in a fresh home: adds a folder through the toolbar,
# selects it with the mouse, pastes two files a file manager copied (Ctrl+V),
# finds both links in the list, then drags one onto a second folder; the
# database must hold both links, each in its folder. A picture of the screen
# is kept in the artifacts folder.
set -u
program=$1 probe=$2 holder=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
holder_pid=
stop_all() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  cleanup_program
}
trap stop_all EXIT
start_xvfb || exit 1

files=$run_root/files
mkdir -p "$files"
echo "terms" >"$files/Contract 2024.txt"
echo "%PDF-1.4" >"$files/Invoice.pdf"
"$holder" "$files/Contract 2024.txt" "$files/Invoice.pdf" >"$run_root/holder.out" &
holder_pid=$!
# The paste finds the files only once the holder owns the clipboard.
for _ in $(seq 300); do
  grep -q '^holding' "$run_root/holder.out" 2>/dev/null && break
  kill -0 "$holder_pid" 2>/dev/null || { echo "the clipboard holder ended"; exit 1; }
  sleep 0.1
done
grep -q '^holding' "$run_root/holder.out" || { echo "the clipboard holder did not take the clipboard"; exit 1; }

start_program_read || exit 1
/usr/bin/python3 -B "$driver" "Contract 2024" "Invoice" || { echo "the panes did not show the links"; exit 1; }

stored=$(/usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" <<'PY'
import sqlite3, sys
# Text columns carry the program's own collation: read them, sort here.
rows = sqlite3.connect(sys.argv[1]).execute(
    "SELECT T_LINKS.NAME, T_LINKS.PATH, T_FOLDERS.FOLDER_NAME FROM T_LINKS "
    "JOIN T_FOLDERS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID")
for name, path, folder in sorted(rows):
    print(f"{name}|{path}|{folder}")
PY
)
expected="Contract 2024|$files/Contract 2024.txt|New Folder
Invoice|$files/Invoice.pdf|New Folder (1)"
[ "$stored" = "$expected" ] || { echo "the database holds:"; echo "$stored"; exit 1; }

mkdir -p "$artifacts"
"$probe" "Tallybook Document Management Shell" "$artifacts/panes-after-paste.png" 30 || exit 1
end_program || exit 1
echo "both links listed and stored; picture kept in $artifacts/panes-after-paste.png"
