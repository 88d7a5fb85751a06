#!/usr/bin/env bash
# Links follow files renamed while the program was not running. The program
# runs offscreen on a fresh home with linked documents until it has kept
# their identities; a burst of renames is made and the program is killed in
# its middle; a folder is renamed and a linked file replaced by a new one
# meanwhile. After the next start every link is on its file's new path, the
# renames are in the rename log and the replaced file keeps its link. A
# damaged store of identities is then ignored with a line in the log. On a
# database that kept no identities, a burst at once after the watcher learned
# them, killed in its middle, is followed too.
set -u
program=$1 extension=$2
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
export HOME=$run_root/user
burst=200
mkdir -p "$HOME/Projects/Alpha/drafts" "$HOME/Notes/burst"
echo "plan" >"$HOME/Projects/Alpha/plan.txt"
echo "%PDF-1.4" >"$HOME/Projects/Alpha/drafts/offer.pdf"
echo "kept" >"$HOME/Notes/kept.txt"
links=("plan|$HOME/Projects/Alpha/plan.txt" "offer|$HOME/Projects/Alpha/drafts/offer.pdf"
  "kept|$HOME/Notes/kept.txt")
for i in $(seq -w 1 $burst); do
  echo "$i" >"$HOME/Notes/burst/n$i.txt"
  links+=("n$i|$HOME/Notes/burst/n$i.txt")
done
log=$run_root/program.log
export QT_LOGGING_RULES="tallybook.shellwatch.info=true;tallybook.inotify.info=true"
seed_local_links "$extension" "${links[@]}" || exit 1

wait_in_log() {
  for _ in $(seq 1 300); do
    grep -q "$1" "$log" && return 0
    sleep 0.2
  done
  echo "never logged: $1"; cat "$log"; return 1
}

start_offscreen() {
  QT_QPA_PLATFORM=offscreen "$program" 2>"$log" &
  program_pid=$!
  wait_for_endpoint
}

# Runs the command until it prints what is wanted, a minute at most; what it
# printed last is in $got.
until_prints() {
  local wanted=$1; shift
  for _ in $(seq 1 300); do
    got=$("$@")
    [ "$got" = "$wanted" ] && return 0
    sleep 0.2
  done
  return 1
}

# Renames every file of the burst from one prefix to another and kills the
# program while they come: some are written, some gathered, some unseen.
rename_burst_and_kill() {
  /usr/bin/python3 - "$HOME/Notes/burst" $burst "$1" "$2" <<'PY'
import os, sys
folder, n, old, new = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
for i in range(1, n + 1):
    os.rename("%s/%s%03d.txt" % (folder, old, i), "%s/%s%03d.txt" % (folder, new, i))
PY
  sleep 0.03
  kill -KILL "$program_pid"
  wait "$program_pid" 2>/dev/null
  program_pid=
  rm -f "$endpoint"
}

start_offscreen || exit 1
wait_in_log "kept the identities of $((burst + 3)) followed files" || exit 1
rename_burst_and_kill n m

mv "$HOME/Projects/Alpha" "$HOME/Projects/Beta"
mv "$HOME/Notes/kept.txt" "$HOME/Notes/kept-old.txt"
echo "new" >"$HOME/Notes/kept.txt"

state() {
  with_extension "$extension" /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$extension" <<'PY'
import sqlite3, sys
cn = sqlite3.connect(sys.argv[1])
cn.enable_load_extension(True)
cn.load_extension(sys.argv[2])
paths = dict(cn.execute("SELECT NAME, PATH FROM T_LINKS"))
moved = sum(1 for name, path in paths.items()
            if name.startswith("n") and path.endswith("/m%s.txt" % name[1:]))
print("plan|" + paths["plan"])
print("offer|" + paths["offer"])
print("kept|" + paths["kept"])
print("burst followed|%d" % moved)
# Each rename once, whether written before the kill or after the next start.
print("burst logged|%d" % cn.execute(
    "SELECT Count(*) FROM T_RENAMELOG WHERE PathBefore LIKE '%/burst/n%'").fetchone()[0])
log = [a for (b, a) in cn.execute("SELECT PathBefore, PathAfter FROM T_RENAMELOG")
       if b.endswith("/plan.txt/") or b.endswith("/offer.pdf/") or "kept" in b]
for after in sorted(log):
    print("logged|" + after)
PY
}
expected="plan|$HOME/Projects/Beta/plan.txt
offer|$HOME/Projects/Beta/drafts/offer.pdf
kept|$HOME/Notes/kept.txt
burst followed|$burst
burst logged|$burst
logged|$HOME/Projects/Beta/drafts/offer.pdf/
logged|$HOME/Projects/Beta/plan.txt/"
start_offscreen || exit 1
until_prints "$expected" state || { echo "after the next start the database holds:"; echo "$got"; cat "$log"; exit 1; }
end_program || exit 1

for store in "$TALLYBOOK_HOME"/followed-*.ids; do echo "not the program's" >"$store"; done
start_offscreen || exit 1
wait_in_log "are in no format of this program and are ignored" || exit 1
end_program || exit 1

# A database upgraded from a version that kept no identities: none in the
# rows, none in the home. The burst comes at once after the watcher learned
# the links' files, and the program is killed in its middle.
rm -f "$TALLYBOOK_HOME"/followed-*
with_extension "$extension" /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$extension" <<'PY'
import sqlite3, sys
cn = sqlite3.connect(sys.argv[1])
cn.enable_load_extension(True)
cn.load_extension(sys.argv[2])
cn.execute("UPDATE T_LINKS SET FILE_ID=NULL")
cn.commit()
PY
start_offscreen || exit 1
wait_in_log "the links name $((burst + 3)) followed paths" || exit 1
rename_burst_and_kill m k
on_k() {
  with_extension "$extension" /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$extension" <<'PY'
import sqlite3, sys
cn = sqlite3.connect(sys.argv[1])
cn.enable_load_extension(True)
cn.load_extension(sys.argv[2])
print(sum(1 for (name, path) in cn.execute("SELECT NAME, PATH FROM T_LINKS")
          if name.startswith("n") and path.endswith("/k%s.txt" % name[1:])))
PY
}
start_offscreen || exit 1
until_prints "$burst" on_k || { echo "after the upgraded database's next start $got of $burst links followed"; cat "$log"; exit 1; }
end_program || exit 1
echo "links followed the renames made while the program was not running"
