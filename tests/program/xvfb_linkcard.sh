#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home, left to right and
# then right to left (Hebrew): a double click on a link's number shows its
# card; its name and a custom field are changed and OK pressed. The list must
# show the new name and the database hold both values; a picture of each
# card is kept in the artifacts folder.
set -u
program=$1 probe=$2 seed=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
mkdir -p "$artifacts"

run_phase() {
  local phase=$1
  rm -rf "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  mkdir -p "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  if [ "$phase" = right-to-left ]; then "$seed" HEB >/dev/null || { echo "no language stored"; return 1; }; fi
  # The first start makes the databases; the folder and the link go in between.
  "$program" &
  program_pid=$!
  wait_for_endpoint || return 1
  end_program || return 1
  main_db_sql "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
      "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH, teudat_z) VALUES (1, 1, 1, 'Lease', '/srv/docs/lease.txt', '111')" \
      || return 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
  program_pid=$!
  wait_for_endpoint || return 1
  if ! /usr/bin/python3 -B "$driver" Lease 001 111 "Lease 2026" 222 "$probe" \
      "$artifacts/linkcard-$phase.png"; then
    "$probe" "Tallybook Document Management Shell" "$artifacts/linkcard-$phase-failed.png" 5
    echo "phase $phase failed; the screen is in $artifacts/linkcard-$phase-failed.png"
    return 1
  fi
  end_program || return 1
  local stored
  stored=$(main_db_sql "SELECT NAME, teudat_z FROM T_LINKS WHERE LINK_ID=1")
  [ "$stored" = "Lease 2026|222" ] || { echo "phase $phase: the database holds $stored"; return 1; }
  echo "phase $phase: stored $stored"
}

run_phase left-to-right || exit 1
run_phase right-to-left || exit 1
echo "pictures kept in $artifacts"
