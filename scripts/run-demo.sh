#!/usr/bin/env bash
# Installs what the build needs (the install profile "demo": compiler, CMake, Ninja, zlib), builds
# the libraries and the programs (the release preset: no tests, benchmarks or examples) and runs
# vorn-demo in a fresh directory, or in the directory given as the first argument: a save and load
# through a compressed file, then a model import. The demo is started inside that directory, so
# the log the library opens at load ("Vorn.log") is left there.
#
# The build goes to a folder of its own, build/demo, so that the README's other recipes, which
# switch parts on in build/release, never change it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh demo
build_dir=build/demo
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)"

run_dir=${1:-$(mktemp -d "${TMPDIR:-/tmp}/vorn-demo-XXXXXX")}
mkdir -p "$run_dir"
run_dir=$(cd "$run_dir" && pwd)
program=$PWD/$build_dir/examples/demo/vorn-demo
cd "$run_dir"
exec "$program" "$run_dir"
