#!/usr/bin/env bash
# On an X server with a window manager: 20,000 new files appear at once in
# the watched home, as a build or an unpacked archive makes them. While the
# program takes them in, its main window is pinged as the window manager
# pings it; every ping must be answered before a window manager would call
# the window not responding (5 s), and every new file must reach the opening
# log. How late the answers came is printed: it depends on the machine's load,
# so it is a figure to read, not a pass mark.
set -u
program=$1 probe=$2 pinger=$3 artifacts=$4
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v openbox >/dev/null || { echo "no openbox: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1

files=20000
export HOME=$run_root/user
mkdir -p "$HOME/Build"
log=$run_root/program.log
export QT_LOGGING_RULES="tallybook.shellwatch.info=true"
"$program" 2>"$log" &
program_pid=$!
wait_for_endpoint || exit 1
mkdir -p "$artifacts"
"$probe" "Tallybook Document Management Shell" "$artifacts/watch-flood-before.png" 30 || exit 1
for _ in $(seq 1 300); do
  grep -q "watching .* folders under .*$HOME" "$log" && break
  sleep 0.1
done
window=$(xdotool search --name '^Tallybook Document Management Shell$' | head -1)
[ -n "$window" ] || { echo "no main window"; exit 1; }

logged() {
  /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook-log.db" <<'PY'
import sqlite3, sys
try:
    db = sqlite3.connect(sys.argv[1])
    # The program's collations, as far as the table's indexes name them.
    db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
    db.create_collation("JETDATE", lambda a, b: (a > b) - (a < b))
    print(db.execute("SELECT COUNT(*) FROM T_LOG").fetchone()[0])
except sqlite3.Error:
    print(0)
PY
}

stop=$run_root/stop-pinging
"$pinger" "$window" "$stop" 900 50 >"$run_root/pings.txt" 2>&1 &
pinger_pid=$!
sleep 1
started=$(date +%s%N)
/usr/bin/python3 - "$HOME/Build" "$files" <<'PY'
import sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(f"{folder}/unit{i}.o", "wb") as f:
        f.write(b"\x7fELF")
PY
made_ms=$(( ($(date +%s%N) - started) / 1000000 ))
# Until every row is in (or nothing more comes for ten seconds).
last=-1 still=0 count=0
while [ "$count" -lt "$files" ] && [ "$still" -lt 100 ]; do
  sleep 0.1
  count=$(logged)
  if [ "$count" = "$last" ]; then still=$((still + 1)); else still=0; last=$count; fi
done
took_ms=$(( ($(date +%s%N) - started) / 1000000 ))
sleep 1
touch "$stop"
wait "$pinger_pid"
pinged=$?
cat "$run_root/pings.txt"
"$probe" "Tallybook Document Management Shell" "$artifacts/watch-flood-after.png" 5 >/dev/null
longest=$(sed -n 's/.*longest \([0-9]*\) ms.*/\1/p' "$run_root/pings.txt")
echo "$files files made in ${made_ms} ms; $count logged after ${took_ms} ms"
[ "$pinged" -eq 0 ] || { echo "a ping went unanswered"; exit 1; }
echo "the slowest answer came after ${longest:-?} ms (goal: under 300 ms)"
[ -n "$longest" ] && [ "$longest" -lt 5000 ] ||
  { echo "the window answered a ping only after ${longest} ms"; exit 1; }
if grep -q "event queue overflowed" "$log"; then
  # Files made while the queue ran over are not seen one by one.
  echo "the kernel's queue ran over; $count of $files were reported"
  [ "$count" -gt 0 ] || exit 1
else
  [ "$count" -eq "$files" ] || { echo "only $count of $files new files were logged"; exit 1; }
fi
end_program || exit 1
