# Sourced by scripts/test.sh: a throwaway PostgreSQL 15 cluster for the
# server-database tests. Unix socket in a temporary folder, no TCP listener;
# its stop-and-remove command joins the cleanup list.
pg_bin=/usr/lib/postgresql/15/bin
if [ -x "$pg_bin/initdb" ]; then
  pg_dir=$(mktemp -d /tmp/tallybook-pg.XXXXXX)
  pg_run=()
  if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root: its processes belong to postgres.
    chown postgres "$pg_dir"
    pg_run=(runuser -u postgres --)
  fi
  pg_user=$("${pg_run[@]}" id -un)
  "${pg_run[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U "$pg_user" --auth=trust \
    --encoding=UTF8 --locale=C.UTF-8 >"$pg_dir/initdb.log" 2>&1
  "${pg_run[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$pg_dir' -c fsync=off -p 5432" \
    start >/dev/null
  export TALLYBOOK_PG_HOST="$pg_dir" TALLYBOOK_PG_PORT=5432 TALLYBOOK_PG_USER="$pg_user"
  export TALLYBOOK_REQUIRE_PG=1
  cleanup+=("${pg_run[*]} $pg_bin/pg_ctl -D '$pg_dir/data' -m immediate stop >/dev/null 2>&1; rm -rf '$pg_dir'")
fi
