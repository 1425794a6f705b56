#!/bin/sh
# Compiler launcher of the qm_check_alone targets (cmake/QmCheckAlone.cmake): runs the compile
# command it is given (after ccache, when that comes first) syntax only, then leaves the empty
# object file the build tool waits for (nothing links these objects).
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out="$arg"
  prev="$arg"
done
"$@" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
