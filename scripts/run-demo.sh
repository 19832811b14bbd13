#!/usr/bin/env bash
# Builds everything (Release) and runs vorn-demo in a fresh directory, or in the directory given as
# the first argument: a save and load through a compressed file, then a model import. The demo is
# started inside that directory, so the log the library opens at load ("Vorn.log") is left there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"

run_dir=${1:-$(mktemp -d "${TMPDIR:-/tmp}/vorn-demo-XXXXXX")}
mkdir -p "$run_dir"
run_dir=$(cd "$run_dir" && pwd)
program=$PWD/build/release/examples/demo/vorn-demo
cd "$run_dir"
exec "$program" "$run_dir"
