#!/usr/bin/env bash
# What a new user meets, on an X server with a window manager, each step
# kept as a picture in the artifacts folder:
#  1. plain: a folder chosen with the arrow keys lists its links and count;
#     files another program copies win over links the program copied before;
#  2. scaled 1.5x in a window narrower than the screen: the link list's last
#     column can be scrolled into view, the toolbar fits its pictures;
#  3. right to left (Hebrew): a path in the link list, the folder card.
set -u
program=$1 probe=$2 holder=$3 seed=$4 driver=$5 artifacts=$6
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"

files=$run_root/files
mkdir -p "$files/tmp/ux/docs"
echo "terms" >"$files/Contract 2024.txt"
echo "%PDF-1.4" >"$files/Invoice.pdf"
echo "notes" >"$files/tmp/ux/docs/notes.txt"

# Runs the program in a fresh home with the environment given, drives one
# phase, and ends the program.
run_phase() {
  local phase=$1; shift
  local env_args=()
  while [ "$1" != "--" ]; do env_args+=("$1"); shift; done
  shift
  rm -rf "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  mkdir -p "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  if [ "$phase" = mirrored ]; then "$seed" HEB >/dev/null || { echo "no language stored"; return 1; }; fi
  env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${env_args[@]}" "$program" &
  program_pid=$!
  wait_for_endpoint || return 1
  /usr/bin/python3 -B "$driver" "$phase" "$@" || { echo "phase $phase failed"; return 1; }
  end_program || return 1
}

run_phase plain -- "$holder" "$probe" "$artifacts" "$files/Contract 2024.txt" "$files/Invoice.pdf" || exit 1
run_phase scaled QT_SCALE_FACTOR=1.5 -- "$holder" "$probe" "$artifacts" "$files/Invoice.pdf" 700 520 1.5 || exit 1
run_phase mirrored -- "$holder" "$probe" "$artifacts" "$files/tmp/ux/docs/notes.txt" || exit 1
echo "pictures kept in $artifacts"
