#!/usr/bin/env bash
# The program runs offscreen on a fresh home holding a folder with two
# documents that have links; the folder is renamed with mv as a file manager
# would. Within two seconds both links' paths carry the new name in the
# database and the rename is in the rename log.
set -u
program=$1 extension=$2
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
# The watcher watches the user's home: one of this run's own.
export HOME=$run_root/user
mkdir -p "$HOME/Projects/Alpha/drafts"
echo "plan" >"$HOME/Projects/Alpha/plan.txt"
echo "%PDF-1.4" >"$HOME/Projects/Alpha/drafts/offer.pdf"
echo "kept" >"$HOME/Projects/Alpha2.txt"
log=$run_root/program.log
export QT_LOGGING_RULES="tallybook.shellwatch.info=true;tallybook.mainwindow.info=true"

# First start: the program makes its databases; then the links go in.
seed_local_links "$extension" "plan|$HOME/Projects/Alpha/plan.txt" \
  "offer|$HOME/Projects/Alpha/drafts/offer.pdf" "other|$HOME/Projects/Alpha2.txt" || exit 1

QT_QPA_PLATFORM=offscreen "$program" 2>>"$log" &
program_pid=$!
wait_for_endpoint || exit 1
for _ in $(seq 1 150); do
  grep -q "watching .* folders under .*$HOME" "$log" && break
  sleep 0.2
done
grep -q "watching .* folders under .*$HOME" "$log" || { echo "the watcher never watched $HOME"; cat "$log"; exit 1; }

mv "$HOME/Projects/Alpha" "$HOME/Projects/Beta"
started=$(date +%s%N)
expected="offer|$HOME/Projects/Beta/drafts/offer.pdf
other|$HOME/Projects/Alpha2.txt
plan|$HOME/Projects/Beta/plan.txt
renamed|$HOME/Projects/Alpha/|$HOME/Projects/Beta/"
stored=
while :; do
  stored=$(with_extension "$extension" /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$extension" <<'PY'
import sqlite3, sys
cn = sqlite3.connect(sys.argv[1])
cn.enable_load_extension(True)
cn.load_extension(sys.argv[2])
for name, path in sorted(cn.execute("SELECT NAME, PATH FROM T_LINKS")):
    print(f"{name}|{path}")
for before, after in cn.execute("SELECT PathBefore, PathAfter FROM T_RENAMELOG"):
    print(f"renamed|{before}|{after}")
PY
)
  [ "$stored" = "$expected" ] && break
  elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  [ "$elapsed_ms" -lt 2000 ] || break
  sleep 0.05
done
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$stored" = "$expected" ] || { echo "after ${elapsed_ms} ms the database holds:"; echo "$stored"; cat "$log"; exit 1; }
grep -q "renamed: $HOME/Projects/Alpha -> $HOME/Projects/Beta" "$log" ||
  { echo "the rename was not logged"; cat "$log"; exit 1; }
end_program || exit 1
echo "links followed the rename in ${elapsed_ms} ms and the rename was logged"
