#!/usr/bin/env bash
# Writes the ABI baseline of the libraries: builds them in Release with debug information (GCC,
# -g; the folder build/abi is reused), installs the build into a temporary prefix and writes, for
# each installed shared library, abidw's description of its exported functions and variables and
# the types they reach (abi/libVornCore.abi, ...), limited to the types of the installed headers
# and without the detail namespaces (abi/vorn.suppr), and abi/VERSION, the project version the
# libraries were built at. scripts/check-abi.sh compares a fresh build with it.
#
# A commit that changes the version renews the baseline in the same commit (docs/architecture.md).
#   abi-baseline.sh                 the working tree, into abi/
#   abi-baseline.sh --out DIR       into DIR instead (check-abi.sh writes the fresh one so)
#   abi-baseline.sh --commit REV    the tree of commit REV, built in a temporary folder
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/abi
source_dir=$root
build_dir=$root/build/abi
commit=""
while [ $# -gt 0 ]; do
  case $1 in
  --out)
    out=$(realpath -m "$2")
    shift 2
    ;;
  --commit)
    commit=$2
    shift 2
    ;;
  *)
    echo "usage: $0 [--out DIR] [--commit REV]" >&2
    exit 2
    ;;
  esac
done

bash scripts/install-deps.sh abi
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-abi-XXXXXX")
mkdir -p "$out"
# The new files are written beside the old ones and renamed over them only when every one is made.
new=$(mktemp -d "$out/.new-XXXXXX")
trap 'rm -rf "$work" "$new"' EXIT
if [ -n "$commit" ]; then
  source_dir=$work/source
  build_dir=$work/build
  mkdir "$source_dir"
  git archive "$commit" | tar -x -C "$source_dir"
fi

# run <log name> <command>...: runs the command, its output kept and shown only if it fails.
run() {
  local log=$work/$1.log
  shift
  "$@" >"$log" 2>&1 || {
    cat "$log" >&2
    echo "abi-baseline: failed: $*" >&2
    exit 1
  }
}
# The options are given one by one rather than through a preset, so that an older commit's tree
# builds the same way.
run configure cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS=-g -DVORN_BUILD_TESTS=OFF \
  -DVORN_BUILD_BENCHMARKS=OFF -DVORN_BUILD_EXAMPLES=OFF -DVORN_FAULT_TESTS=OFF -DVORN_SANITIZE=
run build cmake --build "$build_dir"
run install cmake --install "$build_dir" --prefix "$work/prefix"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[ -n "$version" ] || {
  echo "abi-baseline: no project version in $build_dir/CMakeCache.txt" >&2
  exit 1
}

# Each library by its link name (libVornCore.so), which leads to the file its SONAME names.
mapfile -t libraries < <(find "$work/prefix" -name 'lib*.so' -path '*/lib*/*' | sort)
[ ${#libraries[@]} -gt 0 ] || {
  echo "abi-baseline: the install holds no shared library" >&2
  exit 1
}
for library in "${libraries[@]}"; do
  name=$(basename "$library" .so)
  # Locations, paths, parameter names and the libraries needed are left out: they are no part of
  # the interface and only make the files larger. Type ids are hashes of the types, so that a
  # renewed baseline differs from the last one only where the types do.
  abidw --no-show-locs --no-corpus-path --no-comp-dir-path --no-parameter-names --no-elf-needed \
    --type-id-style hash --drop-undefined-syms --exported-interfaces-only \
    --headers-dir "$work/prefix/include" --drop-private-types --suppressions "$root/abi/vorn.suppr" \
    --out-file "$new/$name.abi" "$(realpath "$library")"
done
echo "$version" >"$new/VERSION"

for old in "$out"/*.abi; do
  [ ! -e "$old" ] || [ -e "$new/$(basename "$old")" ] || rm "$old"
done
mv -f "$new"/* "$out"/
described=("${libraries[@]##*/}")
echo "abi-baseline: version $version: ${described[*]/%.so/.abi} into $out"
