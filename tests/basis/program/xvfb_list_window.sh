#!/usr/bin/env bash
# On a bare X server: the data object list window of the profession list. A
# row is added by typing into the add dialog, then edited through the update
# dialog, with the mouse and the keyboard; both show in the list and are
# stored. Pictures of the window and of both dialogs are kept.
set -u
program=$1 probe=$2 artifacts=$3
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
source "$(dirname "$0")/../../program/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
mkdir -p "$artifacts"
out=$run_root/out.txt

"$program" >"$out" 2>"$run_root/err.txt" &
program_pid=$!
for _ in $(seq 1 150); do grep -q '^ready' "$out" && break; sleep 0.2; done
grep -q '^ready' "$out" || { echo "the list window did not open"; cat "$run_root/err.txt"; exit 1; }

# The one visible window of that title.
window_of() {
  local id
  for _ in $(seq 1 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "no window \"$1\"" >&2; return 1
}
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; sleep 0.3; }
picture() { "$probe" "$1" "$artifacts/$2.png" 10 >/dev/null || { echo "no picture of $1"; exit 1; }; }
# Types over the text of the editor at x,y of a dialog.
type_into() {
  xdotool windowfocus --sync "$1"
  click "$1" "$2" "$3"
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 40 "$4"
  sleep 0.3
}

list=$(window_of "data object list") || exit 1
picture "data object list" list-window
# ADD is the first toolbar button.
click "$list" 20 20
add=$(window_of "Add data object") || exit 1
# The name editor stands in the second row of the panel, Ok top right.
type_into "$add" 200 41 "Typed Row"
picture "Add data object" add-dialog
click "$add" 489 18
sleep 0.5

# The new row is the last: a click in the list, End, then EDIT.
xdotool windowfocus --sync "$list"
click "$list" 100 80
xdotool key End
sleep 0.3
click "$list" 58 20
upd=$(window_of "Update Data Object Item") || exit 1
type_into "$upd" 200 41 "Edited Row"
picture "Update Data Object Item" update-dialog
click "$upd" 489 18
sleep 0.5
picture "data object list" list-window-after

# EXIT stands at the right end of the toolbar.
width=$(xdotool getwindowgeometry --shell "$list" | sed -n 's/^WIDTH=//p')
click "$list" $((width - 22)) 20
for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$program_pid" 2>/dev/null; then echo "EXIT did not close the window"; exit 1; fi
program_pid=
cat "$out"
grep -qx 'row L3|Typed Row||' "$out" || { echo "the added row is not in the list"; exit 1; }
grep -qx 'stored 3|Typed Row' "$out" || { echo "the added row is not stored"; exit 1; }
tail -n 4 "$out" | grep -qx 'row L3|Edited Row||' || { echo "the edited row is not in the list"; exit 1; }
tail -n 4 "$out" | grep -qx 'stored 3|Edited Row' || { echo "the edited row is not stored"; exit 1; }
[ "$(tail -n 3 "$out" | grep -c '^stored')" -eq 3 ] || { echo "one row was to be added"; exit 1; }
echo "a row added and edited through the dialogs; pictures kept in $artifacts"
