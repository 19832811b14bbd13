#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one for a bounded time on a copy of its
# seed corpus. Any crash, leak, overrun or timeout fails the run.
#   FUZZ_SECONDS (default 30)  how long each target runs
#   FUZZ_ONLY                  run only the target of that name
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
seconds=${FUZZ_SECONDS:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=${fuzzer##*/fuzz_}
  [ -z "${FUZZ_ONLY:-}" ] || [ "$FUZZ_ONLY" = "$name" ] || continue
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  seeds=fuzz/corpus/$name
  echo "== fuzz_$name for ${seconds}s"
  if ! (cd "$work/$name" && "$OLDPWD/$fuzzer" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=artifacts/ \
        corpus "$OLDPWD/$seeds" >log 2>&1); then
    echo "fuzz_$name FAILED; last lines:"
    tail -n 40 "$work/$name/log"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|#[0-9]+ *DONE)' \
      "$work/$name/log" || true
  fi
done
exit $status
