#!/usr/bin/env bash
# The README's road to Writer's toolbar, on an X server with a window manager
# beside a headless LibreOffice on a private profile: the program runs, Writer
# is started with the pipe that `tallybook --word-pipe` names, the program
# installs its extension, and the toolbar's card macro, run in Writer as a
# click runs it, reaches the program through the sender the program found in
# the build tree; OK stores the document. Then the program ends, Writer is
# started again without the accept option and the program again: the
# extension that stayed opens the pipe, and the card comes once more. Last,
# with the program running, Writer is started with a document on its command
# line, and the toolbar's button in it brings the card.
# Pictures of the cards are kept. The office is stopped on every way out.
set -u
program=$1 probe=$2 seed=$3 sender=$4 driver=$5 artifacts=$6
source "$(dirname "$0")/desktop_session.sh"
command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
source "$(dirname "$0")/../office/lo_office.sh"
if ! lo_available; then
  echo "LibreOffice Writer, python3-uno or its script provider is not installed: skipped"
  exit 77
fi
source "$(dirname "$0")/program_env.sh"
cleanup() {
  lo_cleanup
  cleanup_program
}
trap cleanup EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"
# The sender comes from the program's own rule, never from the environment.
unset TALLYBOOK_SEND TALLYBOOK_WORD_PIPE

seed_watch_folder "$seed" || exit 1

document="$run_root/docs/Lease O'Neil.txt"
second="$run_root/docs/Annex B.txt"
mkdir -p "$(dirname "$document")"
printf 'Lease of the garden flat\n' >"$document"
printf 'Annex to the lease\n' >"$second"
# A text document of some pages, long enough to be still loading when the
# office opens its pipe.
opened="$run_root/docs/Schedule Ж.odt"
/usr/bin/python3 - "$opened" <<'PY' || exit 1
import sys, zipfile
body = "".join("<text:p>Clause %d of the schedule of the lease.</text:p>" % i for i in range(20000))
content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
           'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">'
           '<office:body><office:text>%s</office:text></office:body></office:document-content>' % body)
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
            '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.text", zipfile.ZIP_STORED)
    z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)
    z.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)
PY

pipe=$("$program" --word-pipe) || { echo "no pipe name"; exit 1; }
case "$pipe" in tallybook-lo-"$(id -u)"-????????????) ;; *) echo "an unexpected pipe: $pipe"; exit 1 ;; esac

run_card() {
  local path=$1 picture=$2
  # Bounded: an office that locks up fails the run here, with its picture,
  # rather than at the test's time limit.
  if ! timeout 240 /usr/bin/python3 -B "$driver" "$pipe" "$path" "$probe" "$picture" "${@:3}"; then
    "$probe" "Tallybook Document Management Shell" "$artifacts/word-failed.png" 5
    echo "the screen is in $artifacts/word-failed.png"
    return 1
  fi
}

# The README: the program runs, then Writer is started with the pipe open.
# The office shares the program's runtime folder: its macros' sender finds
# the main window's endpoint there.
start_program_read || exit 1
lo_new_session "$XDG_RUNTIME_DIR"
lo_start "$pipe"
if ! lo_wait_pipe "$pipe"; then
  echo "the office never answered on its pipe:"; cat "$lo_session/soffice.log"; exit 1
fi
run_card "$document" "$artifacts/word-card.png" || exit 1
end_program || exit 1

# A later day: Writer started from the menu (no accept option), then the program.
lo_stop
lo_start
if ! lo_wait_pipe "$pipe"; then
  echo "Writer started again did not open the program's pipe: the extension went"
  cat "$lo_session/soffice.log"; exit 1
fi
start_program_read || exit 1
run_card "$second" "$artifacts/word-card-later.png" || exit 1
end_program || exit 1

# The usual way: the program runs, and Writer is started with a document on
# its command line (a file manager's double-click); the extension opens the
# pipe while the document still loads.
lo_stop
start_program_read || exit 1
lo_start "" --writer "$opened"
run_card "$opened" "$artifacts/word-card-opened.png" --opened || exit 1
end_program || exit 1

stored=$(main_db_sql "SELECT FOLDER_ID, NAME, PATH FROM T_LINKS ORDER BY LINK_ID")
expected="1|Lease O'Neil|$document
1|Annex B|$second
1|Schedule Ж|$opened"
[ "$stored" = "$expected" ] || { echo "the database holds: $stored"; exit 1; }
echo "stored: $stored; the cards' pictures are in $artifacts"
