#!/usr/bin/env bash
# Starts a headless LibreOffice with a private profile on a pipe of its own,
# runs the test program against it and stops the office on the way out.
# Exit 77 (skipped) where LibreOffice or its Python bridge is missing.
set -u
test_program=$1
shift
soffice=$(command -v soffice || true)
if [ -z "$soffice" ] || ! /usr/bin/python3 -c 'import uno' 2>/dev/null ||
  [ ! -f /usr/lib/libreoffice/program/pythonscript.py ]; then
  echo "LibreOffice Writer, python3-uno or its script provider is not installed: skipped"
  exit 77
fi
session=$(mktemp -d /tmp/tallybook-lo.XXXXXX)
pipe="tallybook-test-$$"
mkdir -m 700 "$session/run"
office_pid=""
cleanup() {
  for pid in $office_pid; do
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$session"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$session/run"
"$soffice" --headless --invisible --norestore --nologo --nodefault \
  "-env:UserInstallation=file://$session/profile" "--accept=pipe,name=$pipe;urp;" \
  >"$session/soffice.log" 2>&1 &
office_pid=$!
# The office answers on its pipe once it has started.
for _ in $(seq 120); do
  if /usr/bin/python3 - "$pipe" <<'PY' 2>/dev/null; then break; fi
import sys, uno
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[1])
PY
  sleep 0.5
done
# The launcher starts soffice.bin beside it: stop that one too.
real=$(pgrep -f -n "UserInstallation=file://$session/profile" || true)
[ -n "$real" ] && office_pid="$office_pid $real"
TALLYBOOK_WORD_PIPE=$pipe TALLYBOOK_LO_RUNTIME=$XDG_RUNTIME_DIR \
  "$test_program" "$@"
