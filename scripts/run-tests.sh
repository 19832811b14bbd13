#!/usr/bin/env bash
# Builds and runs every test, stage by stage, as the stage table scripts/test-stages.txt lists them:
# the formatting check; the libraries' ABI against the baseline of the last release (abidiff);
# GCC Debug under AddressSanitizer + UndefinedBehaviorSanitizer with the fault sweeps; Clang
# Release with warnings as errors and clang-tidy on the libraries (unit tests, export and layering
# checks, benchmark smoke runs, the guide's examples and the consumer test of the installed
# package, all through CTest); Clang under ThreadSanitizer; the math tests on plain arrays; every
# fuzz target for a bounded time; the Release unit tests under valgrind; the Debian packages
# (lintian, installed, used by the consumer test and purged); the whole suite for i686, aarch64 and
# s390x (big-endian, under qemu-user); the Windows DLLs, 64-bit and 32-bit, under Wine.
# Each stage first installs its own install profile (scripts/install-deps.sh).
# Ends with one line per stage and a last line "N passed, N failed" (CTest tests); exits non-zero
# on any failure.
#   run-tests.sh --list              prints the stage table: name, tags, profile, title, command
#   VORN_TEST_STAGES (default all)   the stages to run: names or tags of the table, separated by
#                                    blanks or commas, run in the table's order. "main" is the
#                                    formatting check, the ABI check, GCC ASan and Clang; "quick"
#                                    the formatting check and the math on plain arrays (one GCC
#                                    build and test program); "native", "cross" and "windows" the
#                                    stage families.
set -euo pipefail
cd "$(dirname "$0")/.."
table=scripts/test-stages.txt

names=()
tags=()
profiles=()
titles=()
commands=()
trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  printf '%s' "${text%"${text##*[![:space:]]}"}"
}
while IFS='|' read -r name tag profile title command; do
  name=$(trim "$name")
  case $name in '' | '#'*) continue ;; esac
  if [ -z "$(trim "${command:-}")" ]; then
    echo "$table: the row of $name has fewer than five fields" >&2
    exit 2
  fi
  names+=("$name")
  tags+=("$(trim "$tag")")
  profiles+=("$(trim "$profile")")
  titles+=("$(trim "$title")")
  commands+=("$(trim "$command")")
done <"$table"

if [ "${1:-}" = --list ]; then
  printf '%-14s %-24s %-9s %s\n' NAME TAGS PROFILE TITLE
  for i in "${!names[@]}"; do
    printf '%-14s %-24s %-9s %s\n' "${names[i]}" "${tags[i]// /,}" "${profiles[i]}" "${titles[i]}"
    printf '%14s $ %s\n' "" "${commands[i]}"
  done
  exit 0
fi

# The selection: every word must name a stage or a tag (or be "all").
read -ra wanted <<<"${VORN_TEST_STAGES:-all}"
wanted=(${wanted[@]//,/ })
selected=()
for word in "${wanted[@]}"; do
  known=0
  for i in "${!names[@]}"; do
    if [ "$word" = all ] || [ "$word" = "${names[i]}" ] || [[ " ${tags[i]} " == *" $word "* ]]; then
      known=1
      selected[i]=1
    fi
  done
  if [ "$known" -eq 0 ]; then
    echo "VORN_TEST_STAGES: '$word' is no stage name or tag of $table (see run-tests.sh --list)" >&2
    exit 2
  fi
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "VORN_TEST_STAGES selects no stage" >&2
  exit 2
fi

export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
logs=$(mktemp -d "${TMPDIR:-/tmp}/vorn-tests-XXXXXX")
trap 'rm -rf "$logs"' EXIT

summary=()
passed=0
failed=0
status=0
# stage <index>: installs the stage's profile and runs its command, keeps its output, and notes
# its result and time.
stage() {
  local i=$1
  local log=$logs/${names[i]}.log
  local start=$SECONDS
  echo "== ${titles[i]} [${names[i]}]"
  local result=0
  { bash scripts/install-deps.sh "${profiles[i]}" && bash -c "${commands[i]}"; } 2>&1 |
    tee "$log" || result=$?
  # CTest's closing line: "NN% tests passed, F tests failed out of T".
  local counts
  counts=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log" |
    awk '{f += $1; t += $2} END {print f + 0, t + 0}')
  local stage_failed=${counts% *} stage_total=${counts#* }
  passed=$((passed + stage_total - stage_failed))
  failed=$((failed + stage_failed))
  local verdict=ok
  if [ "$result" -ne 0 ]; then
    verdict=FAILED
    status=1
  fi
  summary+=("$(printf '%-14s %-64s %-6s %4d s' "${names[i]}" "${titles[i]}" "$verdict" \
    $((SECONDS - start)))")
}

for i in "${!names[@]}"; do
  [ -z "${selected[i]:-}" ] || stage "$i"
done

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
exit $status
