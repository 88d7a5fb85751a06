#!/usr/bin/env bash
# Starts a headless LibreOffice with a private profile on a pipe of its own,
# runs the test program against it and stops the office on the way out.
# With "--then-plain FILTER" first, the office is then started again on the
# same profile without the accept option and the tests FILTER run against it:
# the extension the first run installed opens the pipe.
# Exit 77 (skipped) where LibreOffice or its Python bridge is missing.
set -u
then_plain=
if [ "${1:-}" = --then-plain ]; then
  then_plain=$2
  shift 2
fi
test_program=$1
shift
source "$(dirname "$0")/lo_office.sh"
if ! lo_available; then
  echo "LibreOffice Writer, python3-uno or its script provider is not installed: skipped"
  exit 77
fi
trap lo_cleanup EXIT
lo_new_session
pipe="tallybook-test-$$"
lo_start "$pipe"
if ! lo_wait_pipe "$pipe"; then
  echo "the office never answered on its pipe:"; cat "$lo_session/soffice.log"; exit 1
fi
export TALLYBOOK_WORD_PIPE=$pipe TALLYBOOK_LO_RUNTIME=$XDG_RUNTIME_DIR
"$test_program" "$@" || exit
[ -n "$then_plain" ] || exit 0
lo_stop
lo_start
if ! lo_wait_pipe "$pipe"; then
  echo "the office started without the accept option never opened the pipe:"
  cat "$lo_session/soffice.log"; exit 1
fi
"$test_program" "--gtest_filter=$then_plain"
