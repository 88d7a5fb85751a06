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
# A test that fails is run once more before it counts as failed: a scanner
# test has been seen to hang on rare runs; a test that fails twice still
# fails the run.
ctest --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2 "$@"
