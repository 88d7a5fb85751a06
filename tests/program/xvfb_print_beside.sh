#!/usr/bin/env bash
# On an X server with a window manager, in a fresh home: "Print Document" of
# an office file runs its conversion beside the main window, which answers
# pings and clicks meanwhile; the print's Cancel stops the conversion and
# leaves no file behind; a print that goes through says so in a box. The
# office's conversion is played by a stand-in that runs until it is stopped
# (or, once its marker is gone, writes the PDF at once); lp by one that
# records its arguments.
set -u
program=$1 probe=$2 pinger=$3 driver=$4 artifacts=$5
source "$(dirname "$0")/desktop_session.sh"
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
source "$(dirname "$0")/program_env.sh"
recorded=$run_root/printed.txt
pid_file=$run_root/converting.pid
# A conversion the program left running goes too.
cleanup() {
  if [ -s "$pid_file" ]; then kill -KILL "$(cat "$pid_file")" 2>/dev/null; fi
  cleanup_program
}
trap cleanup EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"

mkdir -p "$run_root/bin"
cat >"$run_root/bin/lp" <<PRINTER
#!/bin/sh
printf '%s\\n' "\$@" >>"$recorded"
PRINTER
cat >"$run_root/bin/soffice" <<'OFFICE'
#!/bin/bash
# The conversion's stand-in: "--outdir FOLDER" and the document come last.
pid_file=$1; shift
outdir=
while [ $# -gt 1 ]; do [ "$1" = --outdir ] && outdir=$2; shift; done
if [ ! -e "$pid_file.done" ]; then
  echo $$ >"$pid_file"
  : >"$outdir/partial.pdf"
  exec sleep 600
fi
name=$(basename "$1"); printf '%%PDF-1.4\n' >"$outdir/${name%.*}.pdf"
OFFICE
# The stand-in learns where to write its process id from its wrapper.
mv "$run_root/bin/soffice" "$run_root/bin/soffice-stand-in"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$run_root/bin/soffice-stand-in" "$pid_file" >"$run_root/bin/soffice"
chmod +x "$run_root/bin/lp" "$run_root/bin/soffice" "$run_root/bin/soffice-stand-in"
export PATH=$run_root/bin:$PATH

mkdir -p "$run_root/files"
printf 'PK\003\004' >"$run_root/files/Lease.odt"
printf 'PK\003\004' >"$run_root/files/Deed.odt"

# The first start makes the databases; the folders and links go in between.
seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Docs')" \
  "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (2, 'Other')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'Lease', '$run_root/files/Lease.odt')" \
  "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (2, 2, 'Deed', '$run_root/files/Deed.odt')" ||
  exit 1

start_program_read || exit 1
if ! /usr/bin/python3 "$driver" "$pinger" "$probe" "$pid_file" "$recorded" "$artifacts"; then
  "$probe" "Tallybook Document Management Shell" "$artifacts/print-failed.png" 5
  echo "the screen is in $artifacts/print-failed.png"
  exit 1
fi
left=$(find "$TALLYBOOK_HOME" -maxdepth 1 -name 'print-*')
[ -z "$left" ] || { echo "left behind: $left"; exit 1; }
end_program || exit 1
echo "the window answered during the conversion; Cancel stopped it; the print after it was told"
