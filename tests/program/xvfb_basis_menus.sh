#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: File > "Tallybook
# Basis" makes, fills, extends and deletes the list "colors", the database
# checked after each step; then every visible item of the File and Options
# menus opens what it names. A picture of each window is kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
if command -v openbox >/dev/null; then start_window_manager || exit 1; fi
mkdir -p "$artifacts"

# A first run makes the databases; two professions for the Combo field.
seed_main_db "INSERT INTO t_profession (prof_id, prof_name) VALUES (1, 'painter')" \
  "INSERT INTO t_profession (prof_id, prof_name) VALUES (2, 'baker')" || exit 1

start_program_read || exit 1
if ! /usr/bin/python3 -B "$driver" "$probe" "$artifacts" "$TALLYBOOK_HOME/tallybook.db"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/basis-menus-failed.png" 5
  echo "the File and Options menus failed; the screen is in $artifacts/basis-menus-failed.png"
  exit 1
fi
end_program || exit 1
echo "the list colors was made, filled, extended and deleted, and every menu item opened;" \
  "pictures kept in $artifacts"
