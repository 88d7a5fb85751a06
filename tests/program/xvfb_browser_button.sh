#!/usr/bin/env bash
# On an X server with a window manager: the program registers the sender as
# the web browser button's host; with the program running (the receiver is
# hooked at start-up, "HookInternetExplorerToolbar" reads on unless set off)
# the host, started as the browser starts it from that manifest, hands over a
# web address; its card appears and OK stores it. A picture of the card is kept.
set -u
program=$1 probe=$2 seed=$3 sender=$4 driver=$5 artifacts=$6
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
# The browser's host manifests live under the home folder: a home of the run's own.
export HOME=$run_root/user
mkdir -p "$HOME"
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

seed_watch_folder "$seed" || exit 1

"$program" --register-browser-host --sender "$sender" || { echo "the host was not registered"; exit 1; }
manifest="$HOME/.mozilla/native-messaging-hosts/tallybook_send.json"
[ -f "$manifest" ] || { echo "no host manifest at $manifest"; exit 1; }

address="https://example.org/reports/annual?year=2026&lang=en"
start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" "$manifest" "$address" "$probe" \
    "$artifacts/browser-button-card.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/browser-button-failed.png" 5
  echo "the screen is in $artifacts/browser-button-failed.png"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT FOLDER_ID, PATH FROM T_LINKS")
[ "$stored" = "1|$address" ] || { echo "the database holds: $stored"; exit 1; }
echo "stored: $stored; picture kept in $artifacts"
