#!/usr/bin/env bash
# On an X server with a window manager: the program runs with its
# file-manager items on; the "Tallybook Card" item's command, as the service
# menu gives it, is run on a file as a file manager runs it, and the card
# ("Link Card") appears; the file manager's script run on three files brings
# their three cards one after another. The items go when the program ends. A
# picture of the card is kept.
set -u
program=$1 probe=$2 seed=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"
service_menu="$XDG_DATA_HOME/kio/servicemenus/tallybook-files.desktop"

# The first start makes the databases; the watch folder goes in between.
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Inbox')" || exit 1
"$seed" 1 || exit 1

document="$run_root/docs/Lease O'Neil \"v2\" \$1 \`x\`; a\\b.pdf"
mkdir -p "$(dirname "$document")"
printf '%%PDF-1.4\n' > "$document"
chosen=("$run_root/docs/Minutes 1.odt" "$run_root/docs/Minutes 2 -x.txt" "$run_root/docs/Minutes 3.pdf")
for f in "${chosen[@]}"; do printf 'text\n' > "$f"; done
script="$XDG_DATA_HOME/nautilus/scripts/Tallybook Card"

start_program_read || exit 1
for _ in $(seq 1 50); do [ -f "$service_menu" ] && break; sleep 0.2; done
[ -x "$service_menu" ] || { echo "no service menu at $service_menu"; exit 1; }
if ! /usr/bin/python3 -B "$driver" "$service_menu" "$document" "$probe" \
    "$artifacts/shellmenu-card.png" "$script" "${chosen[@]}"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/shellmenu-failed.png" 5
  echo "the screen is in $artifacts/shellmenu-failed.png"
  exit 1
fi
end_program || exit 1
left=$(find "$XDG_DATA_HOME" -name 'tallybook-*' -o -name 'Tallybook *')
[ -z "$left" ] || { echo "the items were left behind: $left"; exit 1; }
echo "cards shown; picture kept in $artifacts/shellmenu-card.png"
