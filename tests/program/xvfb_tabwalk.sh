#!/usr/bin/env bash
# The search window walked with Tab and Shift+Tab under a window manager,
# left to right and right to left (Hebrew), with its criteria panel closed
# and opened from the keyboard: every control on the screen in reading order,
# none hidden.
set -u
program=$1 seed=$2 driver=$3
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop

for direction in ltr rtl; do
  rm -rf "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME"
  mkdir -p "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME"
  if [ "$direction" = rtl ]; then "$seed" HEB >/dev/null || { echo "no language stored"; exit 1; }; fi
  start_program_read || exit 1
  /usr/bin/python3 -B "$driver" "$direction" || { echo "the $direction walk failed"; exit 1; }
  end_program || exit 1
done
echo "the search window is walked in reading order both ways"
