#!/usr/bin/env bash
# The road bench in one command: builds what it needs (Release) and runs the
# rounds pinned to two CPUs. Arguments go to road.py (--rounds N,
# --roads startup,list,renames,log,basis,export,preload,search, where "list"
# takes the card too; --engine file,server; --program OTHER_BUILD times
# another build). Generated homes are kept in the build folder.
#
# Unless --engine file is asked, a private PostgreSQL cluster is started for
# the run (scripts/services/postgres.sh) and the roads that touch the
# database run on it too; without PostgreSQL they run on the file alone.
#
# The program, its floors and the server all run on the same two CPUs
# (ROAD_CPUS), one half of a round after the other: a ratio to a floor means
# something only when both saw the same machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build}
ninja -C "$build" -j3 tallybook tallybook_sqlite_extension road_probe road_floor \
  tallybook_window_ping >/dev/null
cpus=${ROAD_CPUS:-$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))}
# Everything started from here on, the server too, stays on those CPUs.
taskset -cp "$cpus" $$ >/dev/null
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c" || true; done' EXIT
case " $* " in
  *" --engine file "*|*" --engine=file "*) ;;
  *) if [ -z "${TALLYBOOK_PG_HOST:-}" ]; then
       source "$here/../../scripts/services/postgres.sh"
       [ -z "${TALLYBOOK_PG_HOST:-}" ] || export ROAD_PG_PINNED=1
     fi ;;
esac
/usr/bin/python3 "$here/road.py" --build "$build" "$@"
