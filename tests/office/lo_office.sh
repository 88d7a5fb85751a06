# Sourced by the tests that need a real LibreOffice: starts a headless office
# on a private profile and stops every process of that profile on the way out.
# lo_session: the session folder (profile, runtime folder); lo_pids: the
# processes started.
lo_session=
lo_pids=
lo_pipes=

# True where LibreOffice Writer, python3-uno and the Python script provider
# are installed.
lo_available() {
  command -v soffice >/dev/null && /usr/bin/python3 -c 'import uno' 2>/dev/null &&
    [ -f /usr/lib/libreoffice/program/pythonscript.py ]
}

# Makes the session folder. The office's runtime folder (XDG_RUNTIME_DIR) is
# the one named, or one of the session's own: the macros' sender finds the
# program's endpoint there.
lo_new_session() {
  lo_session=$(mktemp -d /tmp/tallybook-lo.XXXXXX)
  if [ -n "${1:-}" ]; then
    export XDG_RUNTIME_DIR=$1
  else
    mkdir -m 700 "$lo_session/run"
    export XDG_RUNTIME_DIR="$lo_session/run"
  fi
}

# Starts the office on the session's profile; with a pipe name, it opens that
# pipe by the accept option; without (or with ""), only what its profile says.
# Further arguments go to the office's command line (a document to open).
lo_start() {
  local accept=()
  if [ -n "${1:-}" ]; then
    accept=("--accept=pipe,name=$1;urp;")
    lo_pipes="$lo_pipes $1"
  fi
  soffice --headless --invisible --norestore --nologo --nodefault \
    "-env:UserInstallation=file://$lo_session/profile" "${accept[@]}" "${@:2}" \
    >>"$lo_session/soffice.log" 2>&1 &
  lo_pids="$lo_pids $!"
}

# Waits until the office answers on the pipe (up to a minute); the launcher
# starts soffice.bin beside it, which is stopped too.
lo_wait_pipe() {
  local answered=1
  for _ in $(seq 120); do
    if /usr/bin/python3 - "$1" <<'PY' 2>/dev/null; then answered=0; break; fi
import sys, uno
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[1])
PY
    sleep 0.5
  done
  lo_pids="$lo_pids $(pgrep -f "UserInstallation=file://$lo_session/profile" | tr '\n' ' ')"
  return $answered
}

# Stops the session's offices: TERM, five seconds, then KILL.
lo_stop() {
  local pid
  lo_pids="$lo_pids $(pgrep -f "UserInstallation=file://$lo_session/profile" | tr '\n' ' ')"
  for pid in $lo_pids; do kill "$pid" 2>/dev/null; done
  for pid in $lo_pids; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  lo_pids=
}

# The way out: no office of the session stays, nor its folder, nor the
# socket files of its pipes (a stopped office leaves them).
lo_cleanup() {
  [ -n "$lo_session" ] || return 0
  lo_stop
  rm -rf "$lo_session"
  local pipe
  for pipe in $lo_pipes; do rm -f "/tmp/OSL_PIPE_$(id -u)_$pipe" "/var/tmp/OSL_PIPE_$(id -u)_$pipe"; done
}
