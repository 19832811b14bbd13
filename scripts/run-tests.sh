#!/usr/bin/env bash
# Builds and runs every test: GCC Debug under AddressSanitizer + UndefinedBehaviorSanitizer, then
# Clang Release with warnings as errors. Unit tests, benchmark smoke runs and the consumer test of
# the installed package all run through CTest. Exits non-zero on any failure.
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
