#!/bin/sh
# Compiler launcher of the header-alone check: the compile line is only
# parsed (-fsyntax-only, no code made), then the object file the build
# expects is left empty so that the header is checked again only when it or
# one of its includes changes. Any launchers before the compiler are kept.
out=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
"$@" -fsyntax-only || exit
if [ -n "$out" ]; then : >"$out"; fi
