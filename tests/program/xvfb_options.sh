#!/usr/bin/env bash
# On a bare X server in a fresh home: Options > Settings opens the dialog;
# ticking "Automatic card raise on file opening event" and Apply stores
# "ACTIVE", and the dialog opened again shows the box ticked. The language
# set to "HEB" gives the right-to-left twin after a restart. Pictures of both
# twins are kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"
raise="Automatic card raise on file opening event"
drive() { /usr/bin/python3 -B "$driver" "$@"; }
# A stored value of the settings store, without its terminating NUL.
stored() {
  /usr/bin/python3 - "$TALLYBOOK_HOME/settings/HKEY_LOCAL_MACHINE.json" "$1" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    keys = json.load(f)["keys"]
for key, values in keys.items():
    if key.lower() == "software\\tallybook":
        for name, value in values.items():
            if name.lower() == sys.argv[2].lower():
                print(value["data"])
PY
}
failed() {
  "$probe" "Tallybook Document Management Shell" "$artifacts/options-failed.png" 5
  echo "$1; the screen is in $artifacts/options-failed.png"
  exit 1
}

start_program_read || exit 1
drive open || failed "Options > Settings did not open the dialog"
drive tick_apply "$raise" || failed "the box could not be ticked"
value=$(stored AutoShowLinkCard)
[ "$value" = ACTIVE ] || failed "the store holds \"$value\" for AutoShowLinkCard, not ACTIVE"
echo "the store holds AutoShowLinkCard=ACTIVE"
drive cancel || failed "Cancel did not close the dialog"
drive open || failed "the dialog did not open again"
drive ticked "$raise" || failed "the dialog opened again does not show the box ticked"
"$probe" "Options" "$artifacts/F_Options_E.png" 30 || exit 1
drive language HEB || failed "the language could not be set"
[ "$(stored Language)" = HEB ] || failed "the language was not stored"
end_program || exit 1

start_program_read || exit 1
drive open || failed "the dialog did not open after the restart in Hebrew"
"$probe" "Options" "$artifacts/F_Options_H.png" 30 || exit 1
drive ticked "הצג כרטיסים בצורה אוטומטית עבור קבצים שנפתחו:" ||
  failed "the right-to-left twin does not show the card raise ticked"
end_program || exit 1
echo "the options dialog applied and showed its setting; pictures kept in $artifacts"
