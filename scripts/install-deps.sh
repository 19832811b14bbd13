#!/usr/bin/env bash
# Installs with apt-get whatever any stage of the build, the tests and the benchmarks needs and the
# machine lacks; extra package names given as arguments are installed too. Every stage's packages
# are listed here, so that one run prepares a fresh machine for all of them (run-tests.sh proves it
# on a minimal Debian root: .ci/run runs scripts/check-fresh-machine.sh).
set -euo pipefail

packages=(
  cmake ninja-build git pkg-config  # the build
  g++ clang clang-format            # compilers and the formatting check
  libclang-rt-dev                   # clang's sanitizer and libFuzzer runtimes (fuzz stage)
  valgrind                          # the memcheck stage
  zlib1g-dev                        # the one library dependency
  libgtest-dev libgmock-dev libbenchmark-dev libglm-dev  # tests, benchmarks and their peers
  "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
