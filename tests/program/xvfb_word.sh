#!/usr/bin/env bash
# On an X server with a window manager, beside a headless LibreOffice that
# this script starts on a private profile and a pipe of its own: a document
# is loaded in the office and the toolbar's card macro run there; the
# program's card shows the document's path, OK stores it in the watch folder.
# A picture of the card is kept. The office is stopped on every way out.
set -u
program=$1 probe=$2 seed=$3 sender=$4 driver=$5 artifacts=$6
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
source "$(dirname "$0")/../office/lo_office.sh"
if ! lo_available; then
  echo "LibreOffice Writer, python3-uno or its script provider is not installed: skipped"
  exit 77
fi
source "$(dirname "$0")/program_env.sh"
cleanup() {
  lo_cleanup
  cleanup_program
}
trap cleanup EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

seed_watch_folder "$seed" || exit 1

document="$run_root/docs/Lease O'Neil.txt"
mkdir -p "$(dirname "$document")"
printf 'Lease of the garden flat\n' >"$document"

# The office shares the program's runtime folder: its macros' sender finds
# the main window's endpoint there.
lo_new_session "$XDG_RUNTIME_DIR"
pipe="tallybook-xvfb-$$"
lo_start "$pipe"
if ! lo_wait_pipe "$pipe"; then
  echo "the office never answered on its pipe:"; cat "$lo_session/soffice.log"; exit 1
fi
export TALLYBOOK_WORD_PIPE=$pipe TALLYBOOK_SEND=$sender

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
program_pid=$!
wait_for_endpoint || exit 1
if ! /usr/bin/python3 -B "$driver" "$pipe" "$document" "$probe" "$artifacts/word-card.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/word-failed.png" 5
  echo "the screen is in $artifacts/word-failed.png"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT FOLDER_ID, NAME, PATH FROM T_LINKS")
[ "$stored" = "1|Lease O'Neil|$document" ] || { echo "the database holds: $stored"; exit 1; }
echo "stored: $stored; the card's picture is in $artifacts/word-card.png"
