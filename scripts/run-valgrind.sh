#!/usr/bin/env bash
# Builds the test suite as a Release build without sanitizers (preset "release", in build/valgrind)
# and runs every unit test through valgrind's memcheck. Any memory error, and any leak of the
# kinds "definite" or "indirect", fails the test. The benchmark smoke runs and the consumer test
# of the installed package do not run here (only the tests labelled "unit" do).
#   VALGRIND_JOBS (default: the number of processors)   tests run at the same time
#   VALGRIND_REGEX                                       run only the tests whose name matches
#
# Each test runs in a process of its own, through this same script in its launcher role (see
# the end of the file), which CTest calls in front of every test command:
# - the listing of a test program's tests (--gtest_list_tests) runs without valgrind;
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
  for argument in "$@"; do
    [ "$argument" = "--gtest_list_tests" ] && exec "$@"
  done
  export GTEST_DEATH_TEST_STYLE=threadsafe
  exec valgrind "${valgrind_options[@]}" "$@"
fi

cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
jobs=${VALGRIND_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build/valgrind

start=$(date +%s)
# Warnings stay errors: this is the one GCC Release build of the tests, whose optimiser raises
# diagnostics the other builds do not.
# The benchmarks are not built: none of them runs here.
cmake --preset release -B "$build" -DVORN_BUILD_TESTS=ON -DVORN_WARNINGS_AS_ERRORS=ON \
  -DVORN_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=bash;$root/scripts/run-valgrind.sh;--launch" >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)

status=0
ctest --test-dir "$build" -L unit -j "$jobs" --output-on-failure --timeout 1500 \
  ${VALGRIND_REGEX:+-R "$VALGRIND_REGEX"} || status=$?
done_at=$(date +%s)
echo "valgrind: build $((built - start)) s, tests $((done_at - built)) s"
exit $status
