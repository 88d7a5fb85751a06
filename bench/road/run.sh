#!/usr/bin/env bash
# The road bench in one command: builds what it needs (Release) and runs the
# rounds pinned to two CPUs. Arguments go to road.py (--rounds N,
# --roads startup,list,renames,log,basis,export,preload, where "list" takes
# the card too; --program OTHER_BUILD times another build). Generated homes
# are kept in the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build}
ninja -C "$build" -j3 tallybook tallybook_sqlite_extension road_probe road_floor \
  tallybook_window_ping >/dev/null
cpus=${ROAD_CPUS:-$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))}
exec taskset -c "$cpus" /usr/bin/python3 "$here/road.py" --build "$build" "$@"
