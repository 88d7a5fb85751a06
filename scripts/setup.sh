#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds.
#   scripts/setup.sh            everything: the program, the tests, the benches
#   scripts/setup.sh --program  only what the program needs to run
set -euo pipefail
cd "$(dirname "$0")/.."

road=test
if [ "${1:-}" = "--program" ]; then
  road=program
fi

# What the build needs, and what the program itself calls while it runs.
PACKAGES=(cmake ninja-build g++ qt6-base-dev libsqlite3-dev libpq-dev
  libxlsxwriter-dev libsane-dev libsane1 sane-utils libtiff-dev poppler-utils libgmime-3.0-dev
  libsodium-dev libgtest-dev libgmock-dev libminizip-dev libglib2.0-dev libxcb1-dev
  libxcb-damage0-dev
  fonts-noto-core culmus sqlite3 dbus python3-uno libreoffice-script-provider-python
  xdg-utils cups-client ccache lld)
if [ "$road" = program ]; then
  # A person works in the word processor's and spreadsheet's own windows.
  PACKAGES+=(libreoffice-writer libreoffice-calc thunderbird firefox-esr)
else
  # The tests drive the office without a window (either edition will do),
  # the program under Xvfb and a PostgreSQL server of their own.
  PACKAGES+=("libreoffice-writer-nogui|libreoffice-writer" "libreoffice-calc-nogui|libreoffice-calc"
    postgresql libbenchmark-dev xvfb xauth clang-format at-spi2-core python3-gi
    gir1.2-atspi-2.0 xdotool wmctrl openbox trayer x11-utils nodejs thunderbird firefox-esr)
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${PACKAGES[@]}"; do
  ok=""
  IFS='|' read -ra choices <<<"$p"
  for c in "${choices[@]}"; do installed "$c" && ok=1 && break; done
  [ -n "$ok" ] || missing+=("${choices[0]}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
# Optimised, without debug information: writing it costs a third of the
# compile time. Configure RelWithDebInfo in a build folder of your own to debug.
build_type=(-DCMAKE_BUILD_TYPE=Release)
# TALLYBOOK_SANITIZE=address,undefined (scripts/test.sh --sanitize) builds
# with those sanitizers; their stacks need the debug information.
if [ -n "${TALLYBOOK_SANITIZE:-}" ]; then
  build_type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DTALLYBOOK_SANITIZE=$TALLYBOOK_SANITIZE")
fi
# Both roads configure alike, so the program run.sh starts is the one the
# tests drive.
cmake -S . -B "$BUILD_DIR" -G Ninja "${build_type[@]}" \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DTALLYBOOK_WERROR=ON >/dev/null
targets=()
[ "$road" = program ] && targets=(--target tallybook_program)
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
