#!/usr/bin/env bash
# On an X server with a window manager: a card's value list whose stored
# statement has become slow (a cross join of minutes). The start shows the
# statement's box with Cancel while its window answers pings; Cancel ends the
# statement, the main window comes up and a box says the list was not loaded.
# A second start is ended by SIGTERM while the statement runs, and a third
# while a statement makes values of ten million characters row after row.
# How late the pings were answered and how long the ends took is printed:
# figures to read, not pass marks.
set -u
program=$1 probe=$2 pinger=$3 artifacts=$4
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v openbox >/dev/null || { echo "no openbox: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

joins="t_file_types b, t_file_types c, t_file_types d, t_file_types e, t_file_types f, \
t_file_types g, t_file_types h, t_file_types i, t_file_types j"
sum="b.ftype_id + c.ftype_id + d.ftype_id + e.ftype_id + f.ftype_id + g.ftype_id + h.ftype_id \
+ i.ftype_id + j.ftype_id"
QT_QPA_PLATFORM=offscreen seed_main_db \
  "UPDATE t_field_defs SET sql_select = 'select a.ftype_id, a.ftype_ext from t_file_types a, $joins \
where $sum = -1', ValueField = 'ftype_id', DescrField = 'ftype_ext' WHERE [TABLE] = 'T_LINKS' AND FIELD = 'profession'" || exit 1

# The statement's box, once it shows.
wait_box() {
  local w
  for _ in $(seq 1 150); do
    w=$(xdotool search --onlyvisible --name '^Running the statement$' 2>/dev/null | head -1)
    [ -z "$w" ] || { echo "$w"; return 0; }
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

"$program" 2>"$run_root/program.log" &
program_pid=$!
box=$(wait_box) || { echo "no box with Cancel showed while the list was read"; exit 1; }
"$probe" "Running the statement" "$artifacts/slow-list-box.png" 5 >/dev/null
stop=$run_root/stop-pinging
"$pinger" "$box" "$stop" 30 50 >"$run_root/pings.txt" 2>&1 &
pinger_pid=$!
sleep 3
touch "$stop"
wait "$pinger_pid"
pinged=$?
cat "$run_root/pings.txt"
[ "$pinged" -eq 0 ] || { echo "a ping went unanswered while the statement ran"; exit 1; }
started=$(date +%s%N)
xdotool windowactivate --sync "$box" key Escape 2>/dev/null || xdotool key --window "$box" Escape
for _ in $(seq 1 300); do
  xdotool search --onlyvisible --name '^Running the statement$' >/dev/null || break
  sleep 0.05
done
echo "the statement's box went $(( ($(date +%s%N) - started) / 1000000 )) ms after Cancel"
"$probe" "Tallybook" "$artifacts/slow-list-cancelled.png" 30 >/dev/null ||
  { echo "no box told the list was not loaded"; exit 1; }
# The boxes are answered where the user sees them; the main window comes up.
for _ in $(seq 1 10); do
  xdotool search --onlyvisible --name '^Tallybook Document Management Shell$' >/dev/null && break
  for w in $(xdotool search --onlyvisible --name '^Tallybook$'); do
    xdotool windowactivate --sync "$w" key Return 2>/dev/null
  done
  sleep 0.5
done
wait_for_endpoint || exit 1
"$probe" "Tallybook Document Management Shell" "$artifacts/slow-list-window.png" 30 >/dev/null ||
  { echo "the main window did not come up"; exit 1; }
end_program || exit 1
echo "cancelled: the window came up and the program ended cleanly"

"$program" 2>>"$run_root/program.log" &
program_pid=$!
wait_box >/dev/null || { echo "no box on the second start"; exit 1; }
started=$(date +%s%N)
end_program TERM || exit 1
echo "SIGTERM during the statement: ended cleanly after $(( ($(date +%s%N) - started) / 1000000 )) ms"

# Each row's value takes six calls of Replace, growing it tenfold each.
grown="a.ftype_ext || ''xxxxxxxxxx''"
for _ in 1 2 3 4 5 6; do grown="Replace($grown, ''x'', ''xxxxxxxxxx'')"; done
main_db_sql "UPDATE t_field_defs SET sql_select = 'select a.ftype_id, Len($grown) as ftype_ext \
from t_file_types a, t_file_types b, t_file_types c' WHERE [TABLE] = 'T_LINKS' AND \
FIELD = 'profession'" || exit 1
"$program" 2>>"$run_root/program.log" &
program_pid=$!
wait_box >/dev/null || { echo "no box on the third start"; exit 1; }
started=$(date +%s%N)
end_program TERM || exit 1
echo "SIGTERM during the growing statement: ended cleanly after \
$(( ($(date +%s%N) - started) / 1000000 )) ms"
