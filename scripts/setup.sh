#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ qt6-base-dev libsqlite3-dev libpq-dev postgresql
  libxlsxwriter-dev libsane-dev libsane1 sane-utils libtiff-dev poppler-utils libgmime-3.0-dev
  libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format
  libminizip-dev dbus at-spi2-core python3-gi gir1.2-atspi-2.0 xdotool
  fonts-noto-core culmus sqlite3 openbox x11-utils libglib2.0-dev libxcb1-dev libxcb-damage0-dev
  libreoffice-writer-nogui libreoffice-calc-nogui python3-uno libreoffice-script-provider-python
  nodejs xdg-utils cups-client
  thunderbird firefox-esr ccache lld)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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
cmake -S . -B "$BUILD_DIR" -G Ninja "${build_type[@]}" \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DTALLYBOOK_WERROR=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
