#!/usr/bin/env bash
# Builds the test suite as a Release build without sanitizers (preset "valgrind", in build/valgrind)
# and runs every unit test executable through valgrind's memcheck, all of its cases in one process
# (one start-up under the tool per executable). Any memory error, and any leak of the kinds
# "definite" or "indirect", fails the executable. The benchmark smoke runs and the consumer test
# of the installed package do not run here (only the tests labelled "unit" do).
#   VALGRIND_JOBS (default: the number of processors)   tests run at the same time
#   VALGRIND_REGEX                                       run only the executables whose name matches
#
# CTest starts every test executable through this same script in its launcher role (the
# emulator of the preset):
# - death tests use GoogleTest's "threadsafe" style, in which the child re-executes the test
#   program; valgrind does not follow it (--trace-children=no), so the child, which dies on
#   purpose, runs natively and leaves no report. Programs that a test starts (the hosts of the
#   lifecycle tests, the log probes) likewise run natively;
# - a child that a test forks without executing anything stays under valgrind and is checked
#   like its parent;
# - a test program that replaces the global operator new and delete to watch the heap keeps its
#   own operators (somalloc=nouserintercepts); valgrind still checks the malloc and free below.
set -euo pipefail

valgrind_options=(--tool=memcheck --error-exitcode=1 --leak-check=full
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
  --trace-children=no --soname-synonyms=somalloc=nouserintercepts --num-callers=30 --quiet)

if [ "${1:-}" = "--launch" ]; then
  shift
  export GTEST_DEATH_TEST_STYLE=threadsafe
  exec valgrind "${valgrind_options[@]}" "$@"
fi

cd "$(dirname "$0")/.."
bash scripts/install-deps.sh valgrind
jobs=${VALGRIND_JOBS:-$(nproc 2>/dev/null || echo 2)}

start=$(date +%s)
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind -j "$jobs"
built=$(date +%s)

status=0
ctest --preset valgrind -j "$jobs" ${VALGRIND_REGEX:+-R "$VALGRIND_REGEX"} || status=$?
done_at=$(date +%s)
echo "valgrind: build $((built - start)) s, tests $((done_at - built)) s"
exit $status
