#!/usr/bin/env bash
# Installs with apt-get what the named install profiles need and the machine lacks, and nothing
# more. Each stage of scripts/run-tests.sh names its profile in the stage table
# (scripts/test-stages.txt); the main job (scripts/run-demo.sh) needs only "demo".
#   install-deps.sh PROFILE...          install those profiles' packages
#   install-deps.sh --list PROFILE...   print their packages, one a line, and install nothing
#   install-deps.sh --profiles          print every profile with its packages
# A profile may name another profile among its packages; "all" is every profile. An argument that
# is no profile is taken as a package name (a script that needs one more tool names it).
set -euo pipefail

declare -A profiles=(
  # The main job: build the libraries and programs in Release and run the demo.
  [demo]="g++ cmake ninja-build zlib1g-dev"
  # The formatting check runs clang-format over the files git knows.
  [format]="git clang-format"
  # The test suite built natively with GCC: GoogleTest, the benchmarks and their peers (GLM,
  # libdeflate, spdlog), pkg-config for the consumer test.
  [tests]="@demo pkg-config libgtest-dev libgmock-dev libbenchmark-dev libglm-dev libdeflate-dev libspdlog-dev"
  # The suite with Clang, its sanitizer runtimes and the static analysis of the libraries.
  [clang]="@tests clang libclang-rt-dev clang-tidy"
  # The libFuzzer targets (Clang's libFuzzer and sanitizer runtimes).
  [fuzz]="@demo clang libclang-rt-dev"
  # The unit tests under memcheck.
  [valgrind]="@tests valgrind"
  # The ABI check: the libraries built in Release, abidw and abidiff (scripts/check-abi.sh).
  [abi]="@demo abigail-tools"
  # The Debian packages: the API reference, CPack's dependency lookup, lintian, the consumer.
  [packages]="@demo pkg-config doxygen dpkg-dev file lintian"
  # The trace viewer check: Debian's Chromium, driven from the machine's Node.js and npm.
  [viewer]="@demo chromium"
  # The other Linux targets. i686: GCC 12's 32-bit runtime and the i386 libraries (multiarch);
  # not the unversioned g++-multilib, which removes the cross compilers. aarch64 and s390x: the
  # cross compilers and qemu-user to run their programs; their zlib and GoogleTest are unpacked
  # into a sysroot by scripts/make-sysroot.sh.
  [cross]="@demo pkg-config libglm-dev g++-12-multilib zlib1g-dev:i386 libgtest-dev:i386 g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user"
  # The Windows targets: the MinGW-w64 cross compilers with POSIX threads, zlib built for them,
  # GoogleTest's sources (built for the target by the tests), the host's GLM headers, and Wine,
  # 64-bit and 32-bit (the i386 architecture), to run the programs.
  [windows]="@demo pkg-config libglm-dev g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev googletest wine wine64 wine32:i386"
)

# expand <name>...: the packages of the profiles named (and of the package names among them),
# each once, in order. Within a profile, "@name" is another profile and any other word a package.
declare -A seen=()
packages=()
expand() {
  local name
  for name in "$@"; do
    if [ "$name" = all ]; then
      expand "${!profiles[@]}"
    elif [ -n "${profiles[$name]:-}" ]; then
      [ -z "${seen[@$name]:-}" ] || continue
      seen[@$name]=1
      local word
      for word in ${profiles[$name]}; do
        case $word in
        @*) expand "${word#@}" ;;
        *) add_package "$word" ;;
        esac
      done
    else
      add_package "$name"
    fi
  done
}
add_package() {
  [ -z "${seen[$1]:-}" ] || return 0
  seen[$1]=1
  packages+=("$1")
}

case ${1:-} in
--profiles)
  for name in $(printf '%s\n' "${!profiles[@]}" | sort); do
    printf '%-9s %s\n' "$name" "${profiles[$name]}"
  done
  exit 0
  ;;
--list)
  shift
  expand "$@"
  [ ${#packages[@]} -eq 0 ] || printf '%s\n' "${packages[@]}"
  exit 0
  ;;
"")
  echo "usage: $0 PROFILE... (profiles: $(printf '%s\n' "${!profiles[@]}" | sort | tr '\n' ' '))" >&2
  exit 2
  ;;
esac
expand "$@"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ($*): ${missing[*]}"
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
