#!/usr/bin/env bash
# The Menu Icons page on a bare X server with a window manager, in a fresh
# home: an icon loaded from a file, its mask colour chosen, applied. The
# picture of the screen is kept in the artifacts folder.
set -u
page_program=$1 artifacts=$2
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v openbox >/dev/null || { echo "no window manager: skipped"; exit 77; }
source "$(dirname "$0")/../../program/program_env.sh"
trap cleanup_program EXIT
start_xvfb || exit 1
start_window_manager || exit 1
mkdir -p "$artifacts"
"$page_program" "$artifacts/menu-icons-page.png" || exit 1
[ -s "$artifacts/menu-icons-page.png" ] || { echo "empty picture"; exit 1; }
echo "picture kept in $artifacts/menu-icons-page.png"
