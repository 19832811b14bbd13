#!/usr/bin/env bash
# Builds and runs every test: the formatting check; GCC Debug under AddressSanitizer +
# UndefinedBehaviorSanitizer, then Clang Release with warnings as errors (unit tests, export and
# layering checks, benchmark smoke runs, the guide's examples and the consumer test of the
# installed package, all through CTest); Clang under ThreadSanitizer (the whole suite but the
# benchmarks and the few programs that replace operator new); the math tests on plain arrays;
# every fuzz target for a bounded time; the Release unit tests under valgrind; the Debian packages
# (with the API reference: any Doxygen warning is an error) installed, used by the consumer test
# and purged; then the whole suite built for three more targets: i686 (-m32, run natively),
# aarch64 and s390x (big-endian) with Debian's cross compilers, run under qemu-user; last the
# Windows DLLs, 64-bit and 32-bit, built with MinGW-w64 and run under Wine (one process per test
# executable).
# Each configuration is a CMake workflow preset (CMakePresets.json). Ends with one line per stage
# and a last line "N passed, N failed" (CTest tests); exits non-zero on any failure.
#   VORN_TEST_STAGES (default all)  "main" runs only the formatting check and the GCC ASan and Clang
#                                   stages, "quick" only the formatting check and the math on plain
#                                   arrays (one GCC build and test program); every package is still
#                                   installed first. The fresh-root check of .ci/run uses "quick",
#                                   after the host has run them all
set -euo pipefail
cd "$(dirname "$0")/.."
stages=${VORN_TEST_STAGES:-all}
if [ "$stages" != all ] && [ "$stages" != main ] && [ "$stages" != quick ]; then
  echo "VORN_TEST_STAGES must be all, main or quick, not $stages" >&2
  exit 2
fi

bash scripts/install-deps.sh
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
logs=$(mktemp -d "${TMPDIR:-/tmp}/vorn-tests-XXXXXX")
trap 'rm -rf "$logs"' EXIT

summary=()
passed=0
failed=0
status=0
# stage <title> <command>...: runs one stage, keeps its output, and notes its result and time.
stage() {
  local title=$1
  shift
  local log=$logs/${#summary[@]}.log
  local start=$SECONDS
  echo "== $title"
  local result=0
  "$@" 2>&1 | tee "$log" || result=$?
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
  summary+=("$(printf '%-62s %-6s %4d s' "$title" "$verdict" $((SECONDS - start)))")
}

stage "Formatting (clang-format)" \
  bash -c "git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror"
if [ "$stages" != quick ]; then
  stage "GCC, Debug, ASan + UBSan" cmake --workflow --preset debug-asan
  stage "Clang, Release, warnings as errors" cmake --workflow --preset clang
fi
if [ "$stages" = all ]; then
  stage "Clang, RelWithDebInfo, ThreadSanitizer, whole suite" cmake --workflow --preset tsan
fi
if [ "$stages" != main ]; then
  stage "GCC, Release, math on plain arrays (same bits expected)" cmake --workflow --preset scalar-lanes
fi
if [ "$stages" = all ]; then
  stage "Fuzz targets (Clang libFuzzer, ASan + UBSan), ${FUZZ_SECONDS:-30} s each" \
    env FUZZ_JOBS="${FUZZ_JOBS:-4}" bash scripts/run-fuzz.sh
  stage "GCC Release unit tests under valgrind" bash scripts/run-valgrind.sh
  stage "Debian packages and API reference: build, dpkg -i, consumer against /usr, purge" \
    bash scripts/check-packages.sh
  stage "i686: GCC 12 -m32, Release, run natively" cmake --workflow --preset linux-i686
  stage "aarch64: cross GCC, Release, run under qemu-aarch64" cmake --workflow --preset linux-aarch64
  stage "s390x (big-endian): cross GCC, Release, under qemu-s390x" \
    cmake --workflow --preset linux-s390x
  stage "Windows x64: MinGW-w64, DLLs, under Wine" cmake --workflow --preset windows-x64
  stage "Windows x86: MinGW-w64, 32-bit DLLs, under Wine" cmake --workflow --preset windows-x86
fi

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
exit $status
