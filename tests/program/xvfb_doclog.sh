#!/usr/bin/env bash
# On a bare X server in a fresh home: a link to a document with an apostrophe
# in its name is opened from the link list (the desktop's opener replaced by
# one that records what it is given), then the log viewer lists the opening.
# The log database must hold the row; a picture of the screen with the viewer
# is kept in the artifacts folder.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1

recording_desktop

files=$run_root/files
mkdir -p "$files"
document="$files/Lease O'Neil.txt"
echo "terms" >"$document"

# The first start makes the databases; the folder and the link go in between.
"$program" &
program_pid=$!
wait_for_endpoint || exit 1
end_program || exit 1
/usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$document" <<'PY' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
# The program's own collations and functions, as far as this insert needs
# them: it writes no date and no yes/no value, so nothing is normalized.
db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
db.create_collation("JETDATE", lambda a, b: (a > b) - (a < b))
db.create_function("jet_needsnorm", 2, lambda value, kind: value is not None)
db.create_function("jet_normalize", 2, lambda value, kind: value)
db.execute("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')")
db.execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'Lease', ?)",
           (sys.argv[2],))
db.commit()
PY

start_program_read || exit 1
mkdir -p "$artifacts"
if ! /usr/bin/python3 "$driver" "Lease" "$document" "$recorded" "$(id -un)"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/doclog-failed.png" 5
  echo "the viewer did not list the opening; the screen is in $artifacts/doclog-failed.png"
  exit 1
fi
"$probe" "File opening events log" "$artifacts/doclog-viewer.png" 30 || exit 1

logged=$(/usr/bin/python3 - "$TALLYBOOK_HOME/tallybook-log.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for path, name, user in db.execute("SELECT PATH, NAME, SysUser FROM T_LOG ORDER BY LOG_ID"):
    print(f"{path}|{name}|{user}")
PY
)
expected="$document|Lease O'Neil|$(id -un)"
[ "$logged" = "$expected" ] || { echo "the log holds:"; echo "$logged"; exit 1; }
end_program || exit 1
echo "opened, logged and listed; picture kept in $artifacts/doclog-viewer.png"
