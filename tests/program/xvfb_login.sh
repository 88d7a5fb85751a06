#!/usr/bin/env bash
# On a bare X server in a fresh home: a first run makes the database, an
# administrator with a password is stored and a login at start asked for;
# the second run shows the login dialog, refuses a wrong password and opens
# the main window for the right one with the administrator's role. The
# stored password must be a hash. A picture of the screen is kept.
set -u
program=$1 probe=$2 seed=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1

# First run: the program makes its database; nobody is administrator yet.
"$program" &
program_pid=$!
wait_for_endpoint || exit 1
end_program || exit 1

QT_QPA_PLATFORM=offscreen "$seed" boss 'Right pass 1' || exit 1

start_program_read || exit 1
out=$(/usr/bin/python3 -B "$driver" boss 'wrong pass' 'Right pass 1') || { echo "$out"; exit 1; }
echo "$out"
echo "$out" | grep -q '^status: .*\. user boss:Administrator$' ||
  { echo "the administrator's role was not applied"; exit 1; }

stored=$(/usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" <<'PY'
import sqlite3, sys
for (pwd,) in sqlite3.connect(sys.argv[1]).execute("SELECT UserPwd FROM T_USERS"):
    print(pwd)
PY
)
case "$stored" in
  '$argon2id$'*) ;;
  *) echo "the stored password is no hash"; exit 1 ;;
esac
echo "$stored" | grep -q 'Right pass' && { echo "the password is stored in the clear"; exit 1; }

mkdir -p "$artifacts"
"$probe" "Tallybook Document Management Shell" "$artifacts/after-login.png" 30 || exit 1
end_program || exit 1
echo "logged in as the administrator; picture kept in $artifacts/after-login.png"
