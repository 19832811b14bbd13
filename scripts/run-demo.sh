#!/usr/bin/env bash
# Builds the libraries and the programs (Release) and runs vorn-demo in a fresh directory, or in the
# directory given as the first argument: a save and load through a compressed file, then a model
# import. The demo is started inside that directory, so the log the library opens at load
# ("Vorn.log") is left there.
#
# The build goes to a folder of its own, build/demo, without tests or benchmarks: the settings it
# needs never reach build/release, where the README's other recipes build everything.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir=build/demo
cmake --preset release -B "$build_dir" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)"

run_dir=${1:-$(mktemp -d "${TMPDIR:-/tmp}/vorn-demo-XXXXXX")}
mkdir -p "$run_dir"
run_dir=$(cd "$run_dir" && pwd)
program=$PWD/$build_dir/examples/demo/vorn-demo
cd "$run_dir"
exec "$program" "$run_dir"
