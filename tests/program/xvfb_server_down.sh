#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home set up on a database
# server of this test's own (over TCP, as a server on another computer is
# reached): the server is stopped while the program runs; a request for a
# document's card from a file manager then gives one box, and the program
# goes on. Skipped without the server's programs.
set -u
program=$1 sender=$2 driver=$3
pg_bin=/usr/lib/postgresql/15/bin
[ -x "$pg_bin/initdb" ] || { echo "no PostgreSQL server programs: skipped"; exit 77; }
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-tallybook.data.warning=true}"

pg_dir=$(mktemp -d /tmp/tallybook-down.XXXXXX)
pg_run=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root: its processes belong to postgres.
  chown postgres "$pg_dir"
  pg_run=(runuser -u postgres --)
fi
pg_user=$("${pg_run[@]}" id -un)
pg_stop() { "${pg_run[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m "$1" stop >/dev/null 2>&1; }
stop_all() {
  cleanup_program
  pg_stop immediate
  rm -rf "$pg_dir"
}
trap stop_all EXIT
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${pg_run[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U "$pg_user" --auth=trust --encoding=UTF8 \
  --locale=C.UTF-8 >"$pg_dir/initdb.log" 2>&1 || { echo "initdb failed"; exit 1; }
"${pg_run[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
  -o "-c listen_addresses=127.0.0.1 -c unix_socket_directories='$pg_dir' -c fsync=off -p $port" \
  start >/dev/null || { echo "the server did not start"; exit 1; }
psql() { "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$pg_user" "$@"; }
psql -d postgres -c "CREATE DATABASE tallybook" || exit 1
"$program" --install-server-database --server "localhost,$port" --database tallybook \
  --user "$pg_user" </dev/null || exit 1
psql -d tallybook -c "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" || exit 1

start_xvfb || exit 1
start_window_manager || exit 1
document=$run_root/lease.txt
echo "terms" >"$document"
start_program_read || exit 1
/usr/bin/python3 -B "$driver" wait || exit 1
# As a server is stopped by its service: sessions are ended, new ones refused.
pg_stop fast || { echo "the server did not stop"; exit 1; }
/usr/bin/python3 -B "$driver" request "$sender" "$document" || exit 1
end_program || exit 1
