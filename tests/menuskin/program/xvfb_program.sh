#!/usr/bin/env bash
# Runs one of the menu skin's test programs on a bare X server with a window
# manager, in a fresh home: xvfb_program.sh PROGRAM ARTIFACTS [ARGUMENT...].
# The program keeps its pictures of the screen in the artifacts folder; its
# exit code is the test's.
set -u
program=$1 artifacts=$2
shift 2
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v openbox >/dev/null || { echo "no window manager: skipped"; exit 77; }
source "$(dirname "$0")/../../program/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"
"$program" "$@" || exit 1
echo "pictures kept in $artifacts"
