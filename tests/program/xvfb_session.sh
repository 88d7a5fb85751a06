#!/usr/bin/env bash
# On a bare X server in a fresh home: boss, an administrator with a
# password, logs in and leaves the search window open over a result list
# that holds one of boss's private links and a link everybody sees; after
# Options > Log off the open window lists only the one everybody sees. A
# picture of the screen is kept.
set -u
program=$1 probe=$2 seed=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1

# First run: the program makes its database.
"$program" &
program_pid=$!
wait_for_endpoint || exit 1
end_program || exit 1

QT_QPA_PLATFORM=offscreen "$seed" boss 'Right pass 1' || exit 1
/usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" <<'PY' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
db.create_collation("JETDATE", lambda a, b: (a > b) - (a < b))
db.create_function("jet_needsnorm", 2, lambda value, kind: value is not None)
db.create_function("jet_normalize", 2, lambda value, kind: value)
db.execute("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')")
db.execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, UserName, SHARED) "
           "VALUES (1, 1, 'Salary review', '/docs/salary.txt', 'boss', 0)")
db.execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) "
           "VALUES (2, 1, 'Staff rota', '/docs/rota.txt')")
db.commit()
PY

start_program_read || exit 1
mkdir -p "$artifacts"
if ! /usr/bin/python3 -B "$driver" boss 'Right pass 1' 'S' 'Salary review' 'Staff rota'; then
  "$probe" "Search Link by key, name or note" "$artifacts/session-failed.png" 5 ||
    "$probe" "Tallybook Document Management Shell" "$artifacts/session-failed.png" 5
  echo "the open search window kept the private link; the screen is in $artifacts/session-failed.png"
  exit 1
fi
"$probe" "Search Link by key, name or note" "$artifacts/session-logoff.png" 30 || exit 1
end_program || exit 1
echo "the open search window followed the log off; picture kept in $artifacts/session-logoff.png"
