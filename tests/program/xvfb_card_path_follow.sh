#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: a link's path is
# changed on its card from one existing file to another and OK pressed; the
# program ends, and the new file is renamed while it is off. At the next
# start the link follows the renamed file, and never goes back to the first.
set -u
program=$1 extension=$2 driver=$3
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
start_managed_desktop
export HOME=$run_root/user
mkdir -p "$HOME/Papers"
echo "draft" >"$HOME/Papers/draft.txt"
echo "final" >"$HOME/Papers/final.txt"
# The first start makes the databases; the folder and the link go in between.
"$program" 2>>"$run_root/first-start.log" &
program_pid=$!
wait_for_endpoint || exit 1
end_program || exit 1
main_db_sql "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH, MACHINE) VALUES (1, 1, 1, 'Report', '$HOME/Papers/draft.txt', '$(hostname)')" ||
  exit 1

log=$run_root/program.log
export QT_LOGGING_RULES="tallybook.mainwindow.info=true"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$log" &
program_pid=$!
wait_for_endpoint || exit 1
/usr/bin/python3 -B "$driver" Report 001 "$HOME/Papers/draft.txt" "$HOME/Papers/final.txt" ||
  { cat "$log"; exit 1; }
end_program || exit 1

mv "$HOME/Papers/final.txt" "$HOME/Papers/final-signed.txt"
QT_QPA_PLATFORM=offscreen "$program" 2>"$log" &
program_pid=$!
wait_for_endpoint || exit 1
stored=
for _ in $(seq 1 150); do
  stored=$(main_db_sql "SELECT PATH FROM T_LINKS WHERE NAME='Report'")
  [ "$stored" = "$HOME/Papers/final-signed.txt" ] && break
  sleep 0.2
done
end_program || exit 1
[ "$stored" = "$HOME/Papers/final-signed.txt" ] ||
  { echo "after the next start the link is on $stored"; cat "$log"; exit 1; }
grep "renamed:" "$log"
echo "the link followed the file renamed while the program was off: $stored"
