#!/usr/bin/env bash
# Every daily task with the keyboard alone, under a window manager, left to
# right and right to left (Hebrew): the focus read at each step, the
# database after each task, a picture of the card and of the search.
set -u
program=$1 seed=$2 probe=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"
# The Add Link dialog's "Home" holds the one document.
export HOME=$run_root/user

for direction in ltr rtl; do
  rm -rf "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME" "$HOME"
  mkdir -p "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME" "$HOME"
  echo "terms" >"$HOME/report.txt"
  if [ "$direction" = rtl ]; then "$seed" HEB >/dev/null || { echo "no language stored"; exit 1; }; fi
  start_program_read || exit 1
  /usr/bin/python3 -B "$driver" "$direction" "$TALLYBOOK_HOME/tallybook.db" "$probe" "$artifacts" ||
    { echo "the $direction road failed"; exit 1; }
  if [ "$direction" = ltr ]; then
    # A second start is refused with a box; once it is answered the second
    # program ends with a status that says it did not start.
    "$program" & second=$!
    box=$(xdotool search --sync --onlyvisible --name '^Tallybook$' | head -n1)
    xdotool windowactivate --sync "$box" key Return
    wait "$second"; status=$?
    [ "$status" -ne 0 ] || { echo "a refused start ended with status 0"; exit 1; }
    echo "a refused start ended with status $status"
  fi
  end_program || exit 1
done
echo "every daily task was done with the keyboard alone, both ways"
