#!/usr/bin/env bash
# On an X server with a window manager, with SANE's test scanner giving its
# pages slowly: both scan windows are open. While the scan-buffer window
# reads a page, Scan in the scan window is refused in a box, twice, and never
# asks about an image it does not have. Each window closed by the window
# manager during its page goes at once, without a failure box, and leaves
# no work folder behind.
set -u
program=$1 driver=$2
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT

export QT_LOGGING_RULES="tallybook.twain.info=true;tallybook.scan.info=true"
source "$(dirname "$0")/sane_test_scanner.sh"
# About a minute a page: 64 kB every 0.2 s at 1200 dpi.
printf 'resolution 1200\nread-delay true\nread-delay-duration 200000\n' >>"$SANE_CONFIG_DIR/test.conf"
scans=$run_root/scans
mkdir -p "$scans"

start_xvfb || exit 1
start_window_manager || exit 1

seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME, SCAN_STORE) VALUES (1, 'Docs', '$scans')" || exit 1

start_program_read || exit 1
/usr/bin/python3 -B "$driver" "$TALLYBOOK_HOME" || exit 1
end_program || exit 1
echo "both scan windows kept to one scan and went when closed"
