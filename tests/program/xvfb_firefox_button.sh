#!/usr/bin/env bash
# Firefox ESR itself, with the button's extension in a profile of the run's
# own: the button stands on the toolbar, a click with the pointer on a local
# page brings up the program's card (the time from the click is printed),
# OK stores it. The whole run is in a network namespace of its own: the
# browser reaches nothing outside this machine. A picture of the card is kept.
set -u
program=$1 probe=$2 seed=$3 sender=$4 driver=$5 extension=$6 artifacts=$7
command -v firefox-esr >/dev/null || { echo "no Firefox ESR: skipped"; exit 77; }
command -v zip >/dev/null || { echo "no zip: skipped"; exit 77; }
if [ -z "${TALLYBOOK_PRIVATE_NETWORK:-}" ]; then
  unshare --net true 2>/dev/null || { echo "no network namespace of its own: skipped"; exit 77; }
  exec env TALLYBOOK_PRIVATE_NETWORK=1 unshare --net bash "$0" "$@"
fi
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
browser_pid=
trap '[ -n "$browser_pid" ] && kill "$browser_pid" 2>/dev/null; cleanup_program' EXIT
# The browser's profile and host manifests live under the home folder.
export HOME=$run_root/user GNOME_ACCESSIBILITY=1
mkdir -p "$HOME" "$artifacts"
start_xvfb || exit 1
start_window_manager || exit 1
seed_watch_folder "$seed" || exit 1
"$program" --register-browser-host --sender "$sender" || { echo "the host was not registered"; exit 1; }

# A profile that takes the unsigned extension and asks nothing at its start.
profile=$run_root/profile
mkdir -p "$profile/extensions"
(cd "$extension" && zip -qr "$profile/extensions/tallybook-button@tallybook.xpi" .)
cat >"$profile/user.js" <<'JS'
user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("extensions.enabledScopes", 15);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
JS
page="$run_root/docs/Quarterly report.html"
mkdir -p "$(dirname "$page")"
printf '<html><head><title>Quarterly report</title></head><body><h1>Q3</h1></body></html>\n' >"$page"

start_program_read || exit 1
firefox-esr --no-remote --profile "$profile" --new-window "file://$page" >"$run_root/firefox.log" 2>&1 &
browser_pid=$!
if ! /usr/bin/python3 -B "$driver" "$page" "$probe" "$artifacts/firefox-button-card.png"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/firefox-button-failed.png" 5
  echo "the screen is in $artifacts/firefox-button-failed.png"; tail -20 "$run_root/firefox.log"
  exit 1
fi
end_program || exit 1
stored=$(main_db_sql "SELECT FOLDER_ID, NAME, PATH FROM T_LINKS")
[ "$stored" = "1|Quarterly report|$page" ] || { echo "the database holds: $stored"; exit 1; }
echo "stored: $stored; picture kept in $artifacts"
