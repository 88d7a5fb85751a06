#!/usr/bin/env bash
# On a bare X server in a fresh home: the users and permits manager and the
# authors list each open from their menu item of the main window. A picture
# of the screen with each is kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1

start_program_read || exit 1
mkdir -p "$artifacts"
while IFS='|' read -r menu item title text picture; do
  if ! /usr/bin/python3 -B "$driver" "$menu" "$item" "$title" "$text"; then
    "$probe" "Tallybook Document Management Shell" "$artifacts/$picture-failed.png" 5
    echo "\"$item\" did not open \"$title\"; the screen is in $artifacts/$picture-failed.png"
    exit 1
  fi
  "$probe" "$title" "$artifacts/$picture.png" 30 || exit 1
done <<'MANAGERS'
Options|Users And Permits|Users and Permits|Users|users-and-permits
File|Authors|Authors|Add|authors
MANAGERS
end_program || exit 1
echo "each manager opened from its menu item; pictures kept in $artifacts"
