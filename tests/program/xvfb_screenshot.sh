#!/usr/bin/env bash
# Starts the program on a bare X server in a fresh home, waits for its main
# window and keeps a picture of the screen in the artifacts folder.
set -u
program=$1 probe=$2 artifacts=$3
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1

"$program" &
program_pid=$!
wait_for_endpoint || exit 1
mkdir -p "$artifacts"
"$probe" "Tallybook Document Management Shell" "$artifacts/main-window.png" 30 || exit 1
[ -s "$artifacts/main-window.png" ] || { echo "empty picture"; exit 1; }
end_program || exit 1
echo "picture kept in $artifacts/main-window.png"
