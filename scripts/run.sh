#!/usr/bin/env bash
# Builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --program
exec "${BUILD_DIR:-build}/app/tallybook" "$@"
