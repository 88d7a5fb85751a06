#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: the report list
# opened as the Reports command opens it; a report's button clicked, a
# profession typed, "Load Report", the count read, "To Excel". The workbook
# must then be in the export folder and the program must have been asked to
# show it. Pictures of the list and the viewer are kept.
set -u
program=$1 probe=$2 driver=$3 artifacts=$4
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
if command -v openbox >/dev/null; then start_window_manager || exit 1; fi
mkdir -p "$artifacts"
output=$run_root/reports.out

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$output" &
program_pid=$!
if ! /usr/bin/python3 -B "$driver" "$probe" "$artifacts" "$output"; then
  "$probe" "x-view" "$artifacts/report-viewer-failed.png" 5
  cat "$output"
  echo "the report was not exported; the screen is in $artifacts/report-viewer-failed.png"
  exit 1
fi
cat "$output"
shown=$(sed -n 's/^shown: //p' "$output" | head -n1)
[ -n "$shown" ] || { echo "no workbook was shown"; exit 1; }
[ "$(dirname "$shown")" = "$TALLYBOOK_HOME/export" ] ||
  { echo "the workbook is not in the export folder: $shown"; exit 1; }
[ -s "$shown" ] || { echo "the workbook $shown is missing or empty"; exit 1; }
case "$shown" in *.xlsx) ;; *) echo "not a workbook: $shown"; exit 1 ;; esac
echo "the report was loaded and exported to $shown; pictures kept in $artifacts"
