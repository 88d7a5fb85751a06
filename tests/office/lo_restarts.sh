#!/usr/bin/env bash
# Runs the test program beside a private LibreOffice profile that the program
# starts offices on itself, one after another; every process of the profile
# is stopped on the way out. Exit 77 (skipped) where LibreOffice or its
# Python bridge is missing.
set -u
source "$(dirname "$0")/lo_office.sh"
if ! lo_available; then
  echo "LibreOffice Writer, python3-uno or its script provider is not installed: skipped"
  exit 77
fi
trap lo_cleanup EXIT
lo_new_session
pipe="tallybook-restart-$$"
lo_pipes=$pipe
export TALLYBOOK_WORD_PIPE=$pipe TALLYBOOK_LO_RUNTIME=$XDG_RUNTIME_DIR \
  TALLYBOOK_LO_PROFILE="$lo_session/profile"
"$@"
