#!/usr/bin/env bash
# Starts the program offscreen in a fresh home and ends it by SIGTERM.
set -u
program=$1
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
QT_QPA_PLATFORM=offscreen "$program" &
program_pid=$!
wait_for_endpoint || exit 1
sleep 1
kill -0 "$program_pid" 2>/dev/null || { echo "the program ended by itself"; exit 1; }
end_program || exit 1
echo "started and ended cleanly"
