#!/usr/bin/env bash
# The road bench in one command: builds what it needs (Release) and runs the
# rounds. Arguments go to road.py (--rounds N, --roads startup,list,renames,
# log,basis,export,preload,search,delete,sort,far, where "list" takes the
# card too, "delete" deletes a folder of 10,000 links, "sort" sorts the
# 100k-link folder by date and by name, "paste" pastes 1,000 files and then
# 12,000 twice into a folder, "start_files" (file only) starts with a million
# of the user's own files, and "far" is the click and a search
# with the server 2 ms away, behind a proxy of the bench's own; --engine file,server; --program OTHER_BUILD times
# another build; --help lists them all). Generated homes are kept in the
# build folder.
#
# Unless --engine file is asked, a private PostgreSQL cluster is started for
# the run (scripts/services/postgres.sh) and the roads that touch the
# database run on it too; without PostgreSQL they run on the file alone.
#
# The program, its floors and the bench run on two CPUs (ROAD_CPUS, the last
# two by default), one half of a round after the other: a ratio to a floor
# means something only when both saw the same machine. The private server
# and the far road's proxy run on two others (ROAD_SERVER_CPUS, the two
# before those by default), as a server of its own would; a server given by
# TALLYBOOK_PG_HOST is left where it runs. The report names both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build}
ninja -C "$build" -j3 tallybook tallybook_sqlite_extension road_probe road_floor road_sql \
  tallybook_window_ping tallybook_clipboard_holder >/dev/null
n=$(nproc)
cpus=${ROAD_CPUS:-$(( n - 2 )),$(( n - 1 ))}
server_cpus=${ROAD_SERVER_CPUS:-$(( n - 4 )),$(( n - 3 ))}
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c" || true; done' EXIT
case " $* " in
  *" --engine file "*|*" --engine=file "*|*" --help "*|*" -h "*) ;;
  *) if [ -z "${TALLYBOOK_PG_HOST:-}" ]; then
       # The server's processes keep the CPUs of the shell that starts it.
       taskset -cp "$server_cpus" $$ >/dev/null
       source "$here/../../scripts/services/postgres.sh"
       [ -z "${TALLYBOOK_PG_HOST:-}" ] || export ROAD_PG_CPUS=$server_cpus
     fi ;;
esac
# Everything started from here on stays on those CPUs.
taskset -cp "$cpus" $$ >/dev/null
/usr/bin/python3 "$here/road.py" --build "$build" "$@"
