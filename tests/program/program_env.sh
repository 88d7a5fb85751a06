# A fresh home for one run of the program; sourced by the program tests.
run_root=$(mktemp -d)
export TALLYBOOK_HOME=$run_root/home XDG_CONFIG_HOME=$run_root/config \
  XDG_CACHE_HOME=$run_root/cache XDG_DATA_HOME=$run_root/data XDG_RUNTIME_DIR=$run_root/run
mkdir -p "$TALLYBOOK_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The messenger's endpoint of the main window's caption.
endpoint="$XDG_RUNTIME_DIR/tallybook/ipc-$(printf %s 'Tallybook Document Management Shell' | sha256sum | cut -c1-32)"
program_pid=
xvfb_pid=
wm_pid=
tray_pid=
cleanup_program() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill -KILL "$program_pid"; fi
  if [ -n "$tray_pid" ]; then kill "$tray_pid" 2>/dev/null; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$run_root"
  if [ -n "${TALLYBOOK_BUS_CACHE:-}" ]; then rm -rf "$TALLYBOOK_BUS_CACHE"; fi
}

# Starts a bare X server of its own and points DISPLAY at it.
start_xvfb() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 50); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || { echo "Xvfb did not start"; rm -f "$display_file"; return 1; }
  export DISPLAY=:$(head -n1 "$display_file") QT_QPA_PLATFORM=xcb
  rm -f "$display_file"
}

# Starts a window manager on that server, as a desktop has: it frames,
# places and sizes the windows.
# Under a heavy load openbox now and then ends at once; it gets three tries.
start_window_manager() {
  for _ in 1 2 3; do
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  done
  echo "the window manager did not start"; return 1
}

# An X server with the window manager, cleaned up when the script ends;
# the script is skipped (77) where openbox or xprop is missing.
start_managed_desktop() {
  trap cleanup_program EXIT
  command -v openbox >/dev/null || { echo "no window manager (openbox): skipped"; exit 77; }
  command -v xprop >/dev/null || { echo "no xprop: skipped"; exit 77; }
  start_xvfb || exit 1
  start_window_manager || exit 1
}

# Starts a tray host in a panel at the bottom right, as a desktop has, and
# waits until the panel is on the screen.
start_tray_host() {
  trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
    --SetPartialStrut true >/dev/null 2>&1 &
  tray_pid=$!
  for _ in $(seq 50); do
    [ -n "$(xdotool search --onlyvisible --name '^panel$' 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  echo "the tray host did not start"; return 1
}

# Waits until the running program holds its endpoint.
wait_for_endpoint() {
  for _ in $(seq 1 300); do
    [ -S "$endpoint" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early"; return 1; }
    sleep 0.2
  done
  echo "the program never took its endpoint"
  # What held it: its windows and where each of its threads waits.
  if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
    for w in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
      echo "its window: $(xdotool getwindowname "$w" 2>/dev/null)"
    done
  fi
  command -v gdb >/dev/null &&
    gdb -q -batch -p "$program_pid" -ex "thread apply all bt 25" 2>/dev/null | grep -E '^(Thread|#)'
  return 1
}

# Asks the program to end by a signal (TERM unless named: the session's end;
# INT: Ctrl+C in its terminal); it must end with 0 and leave no endpoint.
end_program() {
  local signal=${1:-TERM}
  kill -"$signal" "$program_pid"
  for _ in $(seq 1 300); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$program_pid" 2>/dev/null; then echo "the program did not end on SIG$signal"; return 1; fi
  wait "$program_pid"; local rc=$?
  program_pid=
  [ "$rc" -eq 0 ] || { echo "the program ended with $rc"; return 1; }
  [ ! -e "$endpoint" ] || { echo "the endpoint was left behind"; return 1; }
}

# Starts the program once, so that it makes its databases, then runs the
# statements given on its main database.
seed_main_db() {
  "$program" &
  program_pid=$!
  wait_for_endpoint || return 1
  end_program || return 1
  [ $# -eq 0 ] || main_db_sql "$@"
}

# Starts the program with the arguments given and its accessibility tree on,
# and waits until it holds its endpoint.
start_program_read() {
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$@" &
  program_pid=$!
  wait_for_endpoint
}

# Starts the program once, so that it makes its databases, then stores the
# folder "Inbox" (number 1) as its watch folder through the seed program named.
seed_watch_folder() {
  seed_main_db "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Inbox')" || return 1
  "$1" 1
}

# Runs statements on the main database file, each row printed as a|b|c, with
# the program's own collations and functions as far as tests' statements need
# them.
main_db_sql() {
  /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$@" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
db.create_collation("JETDATE", lambda a, b: (a > b) - (a < b))
db.create_function("jet_needsnorm", 2, lambda value, kind: value is not None)
db.create_function("jet_normalize", 2, lambda value, kind: value)
for statement in sys.argv[2:]:
    for row in db.execute(statement):
        print("|".join("" if v is None else str(v) for v in row))
db.commit()
PY
}

# The desktop of the opening tests: one application for text files, and an
# opener that records what it is given in $recorded.
recording_desktop() {
  recorded=$run_root/opened.txt
  mkdir -p "$run_root/bin" "$XDG_DATA_HOME/applications"
  cat >"$run_root/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >>"$recorded"
OPENER
  chmod +x "$run_root/bin/xdg-open"
  export PATH=$run_root/bin:$PATH
  cat >"$XDG_DATA_HOME/applications/textreader.desktop" <<'APP'
[Desktop Entry]
Type=Application
Name=Text Reader
Exec=true %f
MimeType=text/plain;
APP
  printf '[Default Applications]\ntext/plain=textreader.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
}

# Runs a command (Python) that loads the program's SQLite extension $1. An
# extension built with the address sanitizer needs that runtime loaded first;
# the host is not ours, so its leaks are not looked for.
with_extension() {
  local extension=$1 runtime; shift
  runtime=$(ldd "$extension" 2>/dev/null | awk '/libasan/ { print $3 }')
  if [ -n "$runtime" ]; then
    LD_PRELOAD=$runtime ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$@"
  else
    "$@"
  fi
}

# Starts the program offscreen once, so that it makes its databases (its
# messages go to a log of their own, not the one the test reads), then stores the folder "Projects" (number 1) and, for
# each "name|path" given, a link of this computer in it, numbered in order.
# $1 is the program's SQLite extension.
seed_local_links() {
  local extension=$1; shift
  QT_QPA_PLATFORM=offscreen "$program" 2>>"$run_root/first-start.log" &
  program_pid=$!
  wait_for_endpoint || return 1
  end_program || return 1
  with_extension "$extension" /usr/bin/python3 - "$TALLYBOOK_HOME/tallybook.db" "$extension" "$@" <<'PY'
import socket, sqlite3, sys
db, ext, *links = sys.argv[1:]
cn = sqlite3.connect(db)
cn.enable_load_extension(True)
cn.load_extension(ext)
cn.execute("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) VALUES (1, 0, 'Projects')")
machine = socket.gethostname()
for no, link in enumerate(links, 1):
    name, path = link.split("|", 1)
    cn.execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH, MACHINE) "
               "VALUES (?, 1, ?, ?, ?, ?)", (no, no, name, path, machine))
cn.commit()
PY
}
