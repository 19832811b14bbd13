#!/usr/bin/env bash
# Installs with apt-get whatever the build, the tests and the benchmarks need and the machine lacks.
set -euo pipefail

packages=(cmake ninja-build g++ clang clang-format git zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev pkg-config "$@")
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
