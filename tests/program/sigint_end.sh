#!/usr/bin/env bash
# Ctrl+C in the terminal that ran the program (SIGINT) ends it as the session's
# end does: with 0, and without its endpoint. First idle and offscreen, then on
# a bare X server while a message box waits for an answer.
set -u
program=$1 probe=$2
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT

QT_QPA_PLATFORM=offscreen "$program" &
program_pid=$!
wait_for_endpoint || exit 1
end_program INT || { echo "(idle)"; exit 1; }
echo "idle: ended cleanly on SIGINT"

command -v Xvfb >/dev/null || { echo "no Xvfb: the case with a box open is skipped"; exit 77; }
start_xvfb || exit 1
# A main database that is gone: the start-up stops at a box saying so.
mkdir -p "$TALLYBOOK_HOME/settings"
chmod 700 "$TALLYBOOK_HOME" "$TALLYBOOK_HOME/settings"
cat >"$TALLYBOOK_HOME/settings/HKEY_LOCAL_MACHINE.json" <<JSON
{"hive": "HKEY_LOCAL_MACHINE", "keys": {"SOFTWARE\\\\Tallybook": {
  "DB Location": {"type": "REG_SZ", "data": "$run_root/gone/main.db"}}}}
JSON
chmod 600 "$TALLYBOOK_HOME/settings/HKEY_LOCAL_MACHINE.json"
"$program" &
program_pid=$!
wait_for_endpoint || exit 1
"$probe" "Tallybook" "$run_root/box.png" 30 >/dev/null || { echo "no box appeared"; exit 1; }
end_program INT || { echo "(with a box open)"; exit 1; }
echo "with a box open: ended cleanly on SIGINT"
