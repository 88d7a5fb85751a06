#!/usr/bin/env bash
# Builds and runs every test.
#   scripts/test.sh [--sanitize] [ctest arguments...]
# --sanitize builds into build-san (or $BUILD_DIR) with the address and
# undefined-behaviour sanitizers and runs the suite under them.
set -euo pipefail
cd "$(dirname "$0")/.."
timeout=300
if [ "${1:-}" = "--sanitize" ]; then
  shift
  export TALLYBOOK_SANITIZE=address,undefined
  BUILD_DIR=${BUILD_DIR:-build-san}
  # shellcheck source=sanitizers/env.sh
  source scripts/sanitizers/env.sh
  # Instrumented code runs two to five times slower.
  timeout=900
fi
export BUILD_DIR=${BUILD_DIR:-build}
bash scripts/setup.sh

cleanup=()
on_exit() { for c in "${cleanup[@]}"; do eval "$c" || true; done; }
trap on_exit EXIT

# Services the tests need are started here and stopped on the way out.
for svc in scripts/services/*.sh; do
  [ -f "$svc" ] || continue
  # shellcheck disable=SC1090
  source "$svc"
done

cd "$BUILD_DIR"
# Each test runs once: one that fails at random is a fault to find. A test
# that may take longer than the default bound has a TIMEOUT of its own.
ctest --output-on-failure -j "$(nproc)" --timeout "$timeout" "$@"
