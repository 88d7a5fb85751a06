#!/usr/bin/env bash
# The program runs offscreen on a home of 40,000 folders. A linked folder is
# renamed while the start-up scan still runs; later, with the kernel's event
# queue made small for the program's start, the program is stopped, a flood
# of new files overflows its queue and another linked folder is renamed
# meanwhile. Within seconds every link carries its folder's new name.
# Needs root to lower fs.inotify.max_queued_events (restored at the end);
# skips (77) where it cannot.
set -u
program=$1 extension=$2
source "$(dirname "$0")/program_env.sh"
queued_setting=/proc/sys/fs/inotify/max_queued_events
queued_before=$(cat "$queued_setting")
restore_queue() { [ -n "$queued_before" ] && echo "$queued_before" >"$queued_setting" 2>/dev/null; }
finish() {
  restore_queue
  [ -n "$program_pid" ] && kill -CONT "$program_pid" 2>/dev/null
  cleanup_program
}
trap finish EXIT
# The watcher counts its queue from the setting at its start.
if ! echo "$queued_before" >"$queued_setting" 2>/dev/null; then
  echo "fs.inotify.max_queued_events cannot be changed here"; exit 77
fi
need_watches=45000
if [ "$(cat /proc/sys/fs/inotify/max_user_watches)" -lt $((need_watches * 4 / 3)) ]; then
  echo "fs.inotify.max_user_watches is too low for $need_watches folders"; exit 77
fi

export HOME=$run_root/user
mkdir -p "$HOME"
/usr/bin/python3 - "$HOME" <<'PY'
import os, sys
home = sys.argv[1]
# 200 x 200 folders below Tree, the linked ones among them.
for d in range(200):
    for e in range(200):
        os.makedirs(f"{home}/Tree/d{d}/e{e}")
os.makedirs(f"{home}/Beta/inner")
os.makedirs(f"{home}/Flood")
for path, text in [("Tree/d150/e10/plan.txt", "plan"), ("Tree/d150/e199/offer.pdf", "%PDF-1.4"),
                   ("Beta/inner/sheet.txt", "sheet"), ("Beta/memo.txt", "memo")]:
    with open(f"{home}/{path}", "w") as f:
        f.write(text)
PY
folders=$(find "$HOME" -type d | wc -l)
[ "$folders" -ge 40000 ] || { echo "only $folders folders"; exit 1; }
log=$run_root/program.log
export QT_LOGGING_RULES="tallybook.shellwatch.info=true;tallybook.mainwindow.info=true"

# First start: the program makes its databases; then the links go in.
seed_local_links "$extension" "plan|$HOME/Tree/d150/e10/plan.txt" \
  "offer|$HOME/Tree/d150/e199/offer.pdf" "sheet|$HOME/Beta/inner/sheet.txt" \
  "memo|$HOME/Beta/memo.txt" || exit 1

links() {
  with_extension "$extension" /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$extension" <<'PY'
import sqlite3, sys
cn = sqlite3.connect(sys.argv[1])
cn.enable_load_extension(True)
cn.load_extension(sys.argv[2])
for (path,) in cn.execute("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"):
    print(path)
PY
}
# Waits up to ten seconds for the links to read $1; says how long it took.
wait_for_links() {
  local expected=$1 what=$2 started stored elapsed_ms
  started=$(date +%s%N)
  while :; do
    stored=$(links)
    [ "$stored" = "$expected" ] && break
    elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
    [ "$elapsed_ms" -lt 10000 ] || break
    sleep 0.1
  done
  elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  if [ "$stored" != "$expected" ]; then
    echo "$what: after ${elapsed_ms} ms the links read:"; echo "$stored"
    grep -v "^$" "$log" | tail -40; return 1
  fi
  echo "$what: the links followed within ${elapsed_ms} ms"
}

# Second start, with a queue of 256 events for the watcher.
echo 256 >"$queued_setting"
QT_QPA_PLATFORM=offscreen "$program" 2>>"$log" &
program_pid=$!
for _ in $(seq 1 3000); do
  grep -q "scanning the folders under .*$HOME" "$log" && break
  kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early"; cat "$log"; exit 1; }
  sleep 0.01
done
restore_queue
grep -q "scanning the folders under .*$HOME" "$log" || { echo "the watcher never started"; cat "$log"; exit 1; }
mv "$HOME/Tree/d150" "$HOME/Tree/d150-renamed"
grep -q "watching .* folders under" "$log" &&
  { echo "the start-up scan was over before the rename"; exit 1; }
wait_for_links "$HOME/Tree/d150-renamed/e10/plan.txt
$HOME/Tree/d150-renamed/e199/offer.pdf
$HOME/Beta/inner/sheet.txt
$HOME/Beta/memo.txt" "renamed during the start-up scan" || exit 1
for _ in $(seq 1 600); do
  grep -q "watching .* folders under" "$log" && break
  sleep 0.1
done
grep "watching .* folders under" "$log" | tail -1

# The program does not read while stopped: the flood fills its small queue.
kill -STOP "$program_pid"
/usr/bin/python3 - "$HOME/Flood" <<'PY'
import sys
for i in range(2000):
    open(f"{sys.argv[1]}/part{i}.o", "w").close()
PY
mv "$HOME/Beta" "$HOME/Gamma"
kill -CONT "$program_pid"
wait_for_links "$HOME/Tree/d150-renamed/e10/plan.txt
$HOME/Tree/d150-renamed/e199/offer.pdf
$HOME/Gamma/inner/sheet.txt
$HOME/Gamma/memo.txt" "renamed while the queue ran over" || exit 1
grep -q "event queue overflowed" "$log" || { echo "the queue never ran over"; tail -20 "$log"; exit 1; }
for _ in $(seq 1 300); do
  grep -q "caught up after the overflow" "$log" && break
  sleep 0.1
done
grep "caught up after the overflow" "$log" | tail -1 ||
  { echo "the watcher never caught up"; tail -20 "$log"; exit 1; }
grep -q "renamed: $HOME/Beta -> $HOME/Gamma" "$log" ||
  { echo "the rename during the overflow was not logged"; tail -20 "$log"; exit 1; }
end_program || exit 1
