#!/usr/bin/env bash
# On an X server with a window manager: the program runs with the mail-window
# buttons on; the sender, started as Thunderbird starts its extension's host
# from the manifest the program wrote, is fed a displayed mail with three
# attachments and a click on "Save Attachements"; the attachment list shows
# three rows. A picture of it is kept.
set -u
program=$1 probe=$2 seed=$3 sender=$4 driver=$5 mail=$6 artifacts=$7 intake_seed=$8 long_mail=$9
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
# The buttons are offered only where Thunderbird is installed.
[ -f /usr/lib/thunderbird/application.ini ] || { echo "no Thunderbird: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
export HOME=$run_root/user
mkdir -p "$HOME" "$run_root/mails"
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

"$program" --register-browser-host --sender "$sender" || { echo "the host was not registered"; exit 1; }
manifest="$HOME/.mozilla/native-messaging-hosts/tallybook_mail.json"
[ -f "$manifest" ] || { echo "no host manifest at $manifest"; exit 1; }
seed_watch_folder "$intake_seed" || exit 1
# No storage folder set and no Documents folder: the default is made.
"$seed" "" || exit 1

start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" "$manifest" "$mail" "$probe" \
    "$artifacts/mail-attachments-list.png" "$long_mail" "$artifacts/mail-attachment-card.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/mail-attachments-failed.png" 5
  echo "the screen is in $artifacts/mail-attachments-failed.png"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT PATH FROM T_LINKS")
case "$stored" in "$HOME/Documents/"*.exe) ;; *) echo "the database holds: $stored"; exit 1 ;; esac
[ -f "$stored" ] || { echo "the link names a file that is not there: $stored"; exit 1; }
echo "pictures kept in $artifacts"
