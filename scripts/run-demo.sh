#!/usr/bin/env bash
# Builds the libraries and the example host (Release) and runs it in a fresh directory, or in the
# directory given as the first argument; "Vorn.log" is left there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"

run_dir=${1:-$(mktemp -d "${TMPDIR:-/tmp}/vorn-demo-XXXXXX")}
mkdir -p "$run_dir"
program=$PWD/build/release/examples/hello/vorn-hello
echo "== running in $run_dir"
cd "$run_dir"
"$program"
