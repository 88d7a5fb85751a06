#!/usr/bin/env bash
# Starts the program on a bare X server in a fresh home, waits for its main
# window and keeps a picture of the screen in the artifacts folder.
set -u
program=$1 probe=$2 artifacts=$3
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
xvfb_pid=
stop_all() {
  cleanup_program
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap stop_all EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 50); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$display_file")
rm -f "$display_file"
export QT_QPA_PLATFORM=xcb

"$program" &
program_pid=$!
wait_for_endpoint || exit 1
mkdir -p "$artifacts"
"$probe" "Tallybook Document Management Shell" "$artifacts/main-window.png" 30 || exit 1
[ -s "$artifacts/main-window.png" ] || { echo "empty picture"; exit 1; }
end_program || exit 1
echo "picture kept in $artifacts/main-window.png"
