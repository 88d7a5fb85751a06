#!/usr/bin/env bash
# On a bare X server in a fresh home that the install command alone set up on
# the database server: a link opened from the link list leaves its row in the
# server's T_LOG, and the log viewer lists it. Skipped without a test server.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
[ -n "${TALLYBOOK_PG_HOST:-}" ] || { echo "no test server (TALLYBOOK_PG_HOST)"; exit 77; }
pg_bin=/usr/lib/postgresql/15/bin
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
database=doclog_$$_$RANDOM
psql() {
  "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$TALLYBOOK_PG_HOST" -p "$TALLYBOOK_PG_PORT" \
    -U "$TALLYBOOK_PG_USER" "$@"
}
drop_database() {
  cleanup_program
  psql -d postgres -c "DROP DATABASE IF EXISTS $database" >/dev/null 2>&1
}
trap drop_database EXIT
psql -d postgres -c "CREATE DATABASE $database" || exit 1
"$program" --install-server-database --server "$TALLYBOOK_PG_HOST,$TALLYBOOK_PG_PORT" \
  --database "$database" --user "$TALLYBOOK_PG_USER" </dev/null || exit 1

start_xvfb || exit 1
recording_desktop
files=$run_root/files
mkdir -p "$files"
document="$files/Lease O'Neil.txt"
echo "terms" >"$document"
psql -d "$database" -v path="$document" <<'SQL' || exit 1
INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs');
INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'Lease', :'path');
SQL

start_program_read || exit 1
mkdir -p "$artifacts"
if ! /usr/bin/python3 "$driver" "Lease" "$document" "$recorded" "$(id -un)"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/doclog-server-failed.png" 5
  echo "the viewer did not list the opening; the screen is in $artifacts/doclog-server-failed.png"
  exit 1
fi
logged=$(psql -d "$database" -A -t -F '|' -c 'SELECT PATH, NAME, SYSUSER FROM T_LOG')
expected="$document|Lease O'Neil|$(id -un)"
[ "$logged" = "$expected" ] || { echo "the server's log holds:"; echo "$logged"; exit 1; }
end_program || exit 1
[ ! -e "$TALLYBOOK_HOME/tallybook-log.db" ] || { echo "a log file was made"; exit 1; }
echo "opened, logged on the server and listed"
