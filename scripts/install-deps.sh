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
  libdeflate-dev                    # a decoder the zlib benchmark measures beside zlib
  libspdlog-dev                     # the logger the log benchmark measures beside the log
  doxygen                           # the API reference (docs target)
  dpkg-dev file                     # the Debian packages (CPack's dependency lookup)
  # The cross targets (presets linux-i686, linux-aarch64, linux-s390x). i686: GCC 12's 32-bit
  # runtime and the i386 libraries (multiarch); not the unversioned g++-multilib, which removes
  # the cross compilers. aarch64 and s390x: the cross compilers, qemu-user to run their programs;
  # their zlib and GoogleTest are unpacked into a sysroot by scripts/make-sysroot.sh.
  g++-12-multilib zlib1g-dev:i386 libgtest-dev:i386
  g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user
  # The Windows targets (presets windows-x64, windows-x86): the MinGW-w64 cross compilers with
  # POSIX threads, zlib built for them, GoogleTest's sources (built for the target by the tests),
  # and Wine, 64-bit and 32-bit (the i386 architecture), to run the programs.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev googletest
  wine wine64 wine32:i386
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
# Packages of another architecture (name:arch) need it known to dpkg before apt's lists are read.
for p in "${missing[@]}"; do
  case $p in
  *:*)
    arch=${p##*:}
    if [ "$arch" != "$(dpkg --print-architecture)" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
    fi
    ;;
  esac
done
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
