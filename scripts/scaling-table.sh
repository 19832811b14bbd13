#!/bin/sh
# Regenerates the scaling table of docs/performance.md: every scaling benchmark over its sizes on
# one pinned core, the fitted orders, the cost per unit, and the peak resident memory of a process
# that runs only the largest size (VmHWM, reset once the inputs are made). Prints the table in
# Markdown; with --gib, also writes, loads and imports one 1 GiB model (bench/pcb/scale.sh).
#   scripts/scaling-table.sh [BUILD_DIR [CORE]] [--gib]
# BUILD_DIR is a release build with benchmarks, by default build/bench:
#   cmake --preset release -DVORN_BUILD_BENCHMARKS=ON -DVORN_BUILD_TESTS=ON -B build/bench
#   cmake --build build/bench -j6
set -eu
gib=0
build=build/bench
core=11
at=0
for arg in "$@"; do
  case $arg in
  --gib) gib=1 ;;
  *) at=$((at + 1)); if [ $at = 1 ]; then build=$arg; else core=$arg; fi ;;
  esac
done
build=$(cd "$build" && pwd)
min_time=${VORN_SCALING_MIN_TIME:-0.05}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for binary in storage/bench_storage_scaling text/bench_text_scaling runtime/bench_runtime_scaling \
  pcb/bench_pcb_scaling; do
  name=$(basename "$binary")
  (cd "$out" && taskset -c "$core" "$build/bench/$binary" --benchmark_min_time="$min_time" \
    --benchmark_format=json --benchmark_out="$out/$name.json" >/dev/null)
  # Each benchmark's largest size again, alone in its process, for its peak memory.
  python3 - "$out/$name.json" >"$out/$name.largest" <<'PY'
import json, sys
top = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        base, size = b["name"].rsplit("/", 1)
        top[base] = max(top.get(base, 0), int(size))
for base, size in top.items():
    print(f"{base}/{size}")
PY
  while read -r largest; do
    (cd "$out" && taskset -c "$core" "$build/bench/$binary" --benchmark_min_time="$min_time" \
      --benchmark_filter="^$largest\$" --benchmark_format=json \
      --benchmark_out="$out/$name.$(echo "$largest" | tr / _).peak.json" >/dev/null)
  done <"$out/$name.largest"
done
python3 - "$out" <<'PY'
import glob, json, os, sys
folder = sys.argv[1]
units = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
def size(n, unit):
    if unit == "line":
        return f"{n // 1024} Ki lines" if n >= 1024 else f"{n} lines"
    for step, name in ((1 << 30, "GiB"), (1 << 20, "MiB"), (1 << 10, "KiB")):
        if n >= step:
            return f"{n / step:.3g} {name}"
    return f"{n} B"
peaks = {}
for path in glob.glob(os.path.join(folder, "*.peak.json")):
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "iteration":
            peaks[b["name"].rsplit("/", 1)[0]] = (b["peak_MiB"], b["input_MiB"])
print("| Benchmark | Sizes | Fitted order | RMS | Cost growth per step | "
      "Cost per unit at 1 KiB / 1 MiB / the largest size | Peak RSS at the largest size (inputs) |")
print("|---|---|---|---|---|---|---|")
for path in sorted(glob.glob(os.path.join(folder, "bench_*_scaling.json"))):
    runs, big_o, rms = {}, {}, {}
    order = []
    for b in json.load(open(path))["benchmarks"]:
        base = b.get("run_name", b["name"]).rsplit("/", 1)[0]
        if b.get("run_type") == "iteration":
            if base not in runs:
                runs[base] = []
                order.append(base)
            runs[base].append(b)
        elif b.get("aggregate_name") == "BigO":
            big_o[base] = b["big_o"]
        elif b.get("aggregate_name") == "RMS":
            rms[base] = b["rms"]
    for base in order:
        unit = "line" if "Log" in base else "byte"
        first, last = runs[base][0], runs[base][-1]
        n_first = int(first["name"].rsplit("/", 1)[1])
        n_last = int(last["name"].rsplit("/", 1)[1])
        # The model files' N is the file's own size, a little under the nominal size in the name.
        costs = []
        for b in runs[base]:
            if b is first or b is last or b["name"].endswith(f"/{1 << 20}"):
                cost = 1e9 / (b.get("bytes_per_second") or b.get("items_per_second"))
                costs.append(f"{cost:.3g} ns" if cost >= 0.1 else f"{cost * 1e3:.3g} ps")
        # How the cost per unit changes from one size to the next, four times larger: 1.00 for a
        # linear path, about 1.1 for N log N; the median leaves out the one step at which the data
        # outgrows a cache or malloc's reused blocks.
        unit_costs = [b["real_time"] / int(b["name"].rsplit("/", 1)[1]) for b in runs[base]]
        steps = sorted(after / before for before, after in zip(unit_costs, unit_costs[1:]))
        growth = steps[len(steps) // 2] if len(steps) % 2 else (steps[len(steps) // 2 - 1] + steps[len(steps) // 2]) / 2
        peak, inputs = peaks.get(base, (float("nan"), float("nan")))
        print(f"| {base.replace('BM_Scaling_', '')} | {size(n_first, unit)} to {size(n_last, unit)} "
              f"| O({big_o.get(base, '?')}) | {rms.get(base, 0) * 100:.0f} % | {growth:.2f} "
              f"| {' / '.join(costs)} per {unit} | {peak:.1f} MiB ({inputs:.1f} MiB) |")
PY
if [ "$gib" = 1 ]; then
  echo
  echo "1 GiB model, a mesh record of 64 MiB (bench/pcb/scale.sh):"
  taskset -c "$core" sh "$(dirname "$0")/../bench/pcb/scale.sh" "$build" 1024 64
fi
