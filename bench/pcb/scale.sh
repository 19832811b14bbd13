#!/bin/sh
# Writes, loads and imports one model file of TOTAL_MIB (default 1024) with a mesh record of
# MESH_MIB (default 64), each step in its own run of vorn-pcb-scale under /usr/bin/time -v, and
# prints each step's time and peak resident memory.
#   bench/pcb/scale.sh BUILD_DIR [TOTAL_MIB [MESH_MIB [FILE]]]
set -eu
build=${1:?usage: scale.sh BUILD_DIR [TOTAL_MIB [MESH_MIB [FILE]]]}
total=${2:-1024}
mesh=${3:-64}
file=${4:-${TMPDIR:-/tmp}/vorn-pcb-scale-$$.pcb}
tool=$build/bench/pcb/vorn-pcb-scale
trap 'rm -f "$file"' EXIT
for step in write load import; do
  if [ "$step" = write ]; then set -- write "$file" "$total" "$mesh"; else set -- "$step" "$file"; fi
  /usr/bin/time -v "$tool" "$@" 2>"$file.time"
  grep -E 'Maximum resident|Elapsed' "$file.time" | sed 's/^\s*/  /'
  rm -f "$file.time"
done
ls -l "$file" | awk '{print "  file size " $5 " bytes"}'
