#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: the new-list
# designer on a fixture database makes the list "colors" by typing and
# clicking (an identity key, a name, a Combo field filled from "profession"
# through the list query picker); the table and its metadata rows must then
# be in the database. Pictures of the three windows are kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
if command -v openbox >/dev/null; then start_window_manager || exit 1; fi
mkdir -p "$artifacts"
output=$run_root/designer.out

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$output" &
program_pid=$!
if ! /usr/bin/python3 -B "$driver" "$probe" "$artifacts"; then
  "$probe" "Tallybook basis - Create new list" "$artifacts/list-designer-failed.png" 5
  echo "the list was not made; the screen is in $artifacts/list-designer-failed.png"
  exit 1
fi
for _ in $(seq 1 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid"; status=$?
cat "$output"
[ "$status" = 0 ] || { echo "the designer program ended with $status"; exit 1; }
expect() {
  grep -qxF "$1" "$output" || { echo "missing: $1"; exit 1; }
}
expect "columns: colorId,colorName,kind"
expect "list: t_colors|colors|colorId|colorName|1"
expect "field: colorId|1|1|<null>|<null>|<null>"
expect "field: colorName|2|1|<null>|<null>|<null>"
expect "field: kind|3|2|select prof_id,prof_name from t_profession where prof_name is not null order by prof_name|prof_id|prof_name"
echo "the list colors and its rows are in the database; pictures kept in $artifacts"
