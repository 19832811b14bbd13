#!/usr/bin/env bash
# Opens the trace of vorn-demo's frame in a real trace viewer: speedscope, from the npm registry,
# in Debian's headless Chromium, driven by playwright-core (tools/trace-viewer/check.mjs). Fails
# unless the viewer imports the trace and shows the frame's profilers by name.
#
#   scripts/check-trace-viewer.sh [--screenshot PNG] [TRACE NAME...]
#
# Without TRACE it builds vorn-demo (Release, in build/trace-viewer/demo), runs it in a fresh
# directory and checks its trace for "frame", "save and load" and "model import". It installs
# what it needs itself: Chromium with apt-get when none is on PATH, the npm packages (versions
# pinned in tools/trace-viewer/package.json) into build/trace-viewer, never into the sources.
# CMAKE_BUILD_PARALLEL_LEVEL, when set, bounds the demo's build jobs (else one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

screenshot=()
if [[ ${1:-} == --screenshot ]]; then
  screenshot=(--screenshot "$(realpath -m "$2")")
  shift 2
fi

if ! command -v chromium >/dev/null && [[ -z ${CHROMIUM:-} ]]; then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq chromium >/dev/null
fi
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "check-trace-viewer: $tool is missing" >&2; exit 1; }
done

work=$PWD/build/trace-viewer
mkdir -p "$work"
cp tools/trace-viewer/package.json tools/trace-viewer/check.mjs "$work/"
if ! cmp -s tools/trace-viewer/package.json "$work/node_modules/.vorn-package.json" 2>/dev/null; then
  (cd "$work" && npm install --no-audit --no-fund --no-package-lock --loglevel=error)
  cp tools/trace-viewer/package.json "$work/node_modules/.vorn-package.json"
fi

if [[ $# -gt 0 ]]; then
  trace=$(realpath "$1")
  shift
  names=("$@")
else
  cmake --preset release -B "$work/demo" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$work/demo" --target vorn-demo -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}" >/dev/null
  run_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorn-trace-XXXXXX")
  trap 'rm -rf "$run_dir"' EXIT
  (cd "$run_dir" && "$work/demo/examples/demo/vorn-demo" "$run_dir" >/dev/null)
  trace=$run_dir/vorn-demo.trace.json
  names=("frame" "save and load" "model import")
fi

node "$work/check.mjs" "$trace" "${names[@]}" "${screenshot[@]}"
echo "check-trace-viewer: passed in $(($(date +%s) - started)) s"
