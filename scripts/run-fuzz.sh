#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one for a bounded time on a scratch
# corpus seeded from fuzz/corpus/<name>/. Any crash, leak, overrun, failed check or timeout fails
# the run; its input is kept and named in the output.
#   FUZZ_SECONDS (default 30)  how long each target runs
#   FUZZ_ONLY                  run only the target of that name (e.g. FUZZ_ONLY=string)
#   FUZZ_JOBS (default 1)      how many targets run at the same time
#   FUZZ_KEEP                  a directory that receives each target's log, corpus and findings
# Each target runs in a scratch directory of its own: the library writes its "Vorn.log" into the
# current directory when it loads, so nothing lands in the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh fuzz
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-1}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

# run_one <name>: runs build/fuzz/fuzz/fuzz_<name>; its status is that of the run.
run_one() {
  local name=$1 dir=$work/$1
  local -a dirs=(corpus)
  mkdir -p "$dir/corpus" "$dir/artifacts"
  [ -d "$root/fuzz/corpus/$name" ] && dirs+=("$root/fuzz/corpus/$name")
  local status=0
  # The targets make their scratch files under TMPDIR: inside the run's directory, they go with
  # it even when a target dies before it can clean up.
  (cd "$dir" && TMPDIR=$dir ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    "$root/build/fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=artifacts/ "${dirs[@]}" \
    >log 2>&1) || status=$?
  # A finding always leaves its input behind, whatever the exit status says.
  if [ "$status" -eq 0 ] && [ -n "$(ls -A "$dir/artifacts")" ]; then status=1; fi
  if [ -n "${FUZZ_KEEP:-}" ]; then
    mkdir -p "$FUZZ_KEEP/$name"
    cp -r "$dir/log" "$dir/artifacts" "$FUZZ_KEEP/$name/"
  fi
  return "$status"
}

# report <name> <status>
report() {
  local name=$1 status=$2 log=$work/$1/log
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$name FAILED (status $status); findings: $(ls "$work/$name/artifacts" | tr '\n' ' ')"
    tail -n 40 "$log"
    if [ -n "${FUZZ_KEEP:-}" ]; then echo "kept in $FUZZ_KEEP/$name"; fi
  else
    echo "fuzz_$name passed: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
  fi
}

names=()
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=${fuzzer##*/fuzz_}
  [ -z "${FUZZ_ONLY:-}" ] || [ "$FUZZ_ONLY" = "$name" ] || continue
  names+=("$name")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz target to run${FUZZ_ONLY:+ (FUZZ_ONLY=$FUZZ_ONLY)}"
  exit 1
fi

overall=0
declare -A pids=()
for name in "${names[@]}"; do
  echo "== fuzz_$name for ${seconds}s"
  run_one "$name" &
  pids[$name]=$!
  # At most $jobs targets run at once; the reports follow in order once all have finished.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done
for name in "${names[@]}"; do
  status=0
  wait "${pids[$name]}" || status=$?
  report "$name" "$status"
  [ "$status" -eq 0 ] || overall=1
done
exit $overall
