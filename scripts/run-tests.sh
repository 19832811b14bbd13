#!/usr/bin/env bash
# Builds and runs every test: the formatting check; GCC Debug under AddressSanitizer +
# UndefinedBehaviorSanitizer, then Clang Release with warnings as errors (unit tests, benchmark smoke
# runs and the consumer test of the installed package, all through CTest); the math tests on plain
# arrays; every fuzz target for a bounded time; the Release unit tests under valgrind. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== Formatting (clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "== GCC, Debug, ASan + UBSan"
cmake --preset debug-asan
cmake --build --preset debug-asan -j "$jobs"
ctest --preset debug-asan -j "$jobs"

echo "== Clang, Release, warnings as errors"
cmake --preset clang
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"

echo "== GCC, Release, math on plain arrays instead of vector lanes (same bits expected)"
cmake -S . -B build/scalar-lanes -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_WARNINGS_AS_ERRORS=ON \
  -DVORN_BUILD_BENCHMARKS=OFF -DVORN_BUILD_EXAMPLES=OFF -DCMAKE_CXX_FLAGS=-DVORN_MATH_SCALAR_LANES \
  >/dev/null
cmake --build build/scalar-lanes -j "$jobs" --target test_math
(cd build/scalar-lanes/tests/math && ./test_math --gtest_brief=1)

echo "== Fuzz targets (Clang libFuzzer, ASan + UBSan), ${FUZZ_SECONDS:-30} s each"
FUZZ_JOBS=${FUZZ_JOBS:-4} bash scripts/run-fuzz.sh

echo "== GCC Release unit tests under valgrind"
bash scripts/run-valgrind.sh
