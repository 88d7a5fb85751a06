#!/usr/bin/env bash
# On a bare X server in a fresh home: the search window, opened from the
# toolbar, finds a link by a word of its name; a double click on the result
# hands its document to the desktop (an opener that records what it is
# given). Opening from the search writes no opening-log row. A picture of the
# search window is kept in the artifacts folder.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1

recording_desktop

files=$run_root/files
mkdir -p "$files"
document="$files/Annual budget.txt"
echo "figures" >"$document"
other="$files/Minutes.txt"
echo "notes" >"$other"

"$program" &
program_pid=$!
wait_for_endpoint || exit 1
end_program || exit 1
/usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$document" "$other" <<'PY' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
db.create_collation("JETDATE", lambda a, b: (a > b) - (a < b))
db.create_function("jet_needsnorm", 2, lambda value, kind: value is not None)
db.create_function("jet_normalize", 2, lambda value, kind: value)
db.execute("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')")
db.execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'Annual budget', ?)",
           (sys.argv[2],))
db.execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (2, 1, 'Minutes', ?)",
           (sys.argv[3],))
db.commit()
PY

start_program_read || exit 1
mkdir -p "$artifacts"
if ! /usr/bin/python3 "$driver" "budget" "Annual budget" "$document" "$recorded"; then
  "$probe" "Search Link by key, name or note" "$artifacts/search-failed.png" 5 ||
    "$probe" "Tallybook Document Management Shell" "$artifacts/search-failed.png" 5
  echo "the search did not open the document; the screen is in $artifacts/search-failed.png"
  exit 1
fi
"$probe" "Search Link by key, name or note" "$artifacts/search-window.png" 30 || exit 1

logged=$(/usr/bin/python3 - "$TALLYBOOK_HOME/tallybook-log.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
db.create_collation("JETDATE", lambda a, b: (a > b) - (a < b))
print(db.execute("SELECT Count(*) FROM T_LOG").fetchone()[0])
PY
)
[ "$logged" = "0" ] || { echo "the search's opening was logged: $logged rows"; exit 1; }
end_program || exit 1
echo "found and opened without a log row; picture kept in $artifacts/search-window.png"
