#!/usr/bin/env bash
# Builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}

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
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
