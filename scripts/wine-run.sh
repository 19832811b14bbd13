#!/usr/bin/env bash
# Runs a Windows program of a MinGW build under Wine; the Windows toolchains name it as the
# emulator of their programs (CMAKE_CROSSCOMPILING_EMULATOR).
#   wine-run.sh <prefix> <wine loader> <program> [arguments...]  runs the program
#   wine-run.sh <prefix> <wine loader> --fresh                   makes the prefix afresh
#   wine-run.sh <prefix> <wine loader> --stop                    ends the prefix's Wine server
# The prefix (Wine's C: drive and registry) lives in the build tree; the test run makes it afresh
# once before its tests and stops its server after them. A program run without a prefix makes one.
# Wine's own diagnostics are off, and no Mono or Gecko installer is offered, so nothing waits
# for an answer.
set -euo pipefail

prefix=$1
loader=$2
shift 2
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# A crash ends the program with its exception code instead of starting the debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
# No window ever opens: a program that tries to show one gets no display.
unset DISPLAY WAYLAND_DISPLAY

make_prefix() {
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  wineboot -i >/dev/null 2>&1
  wineserver -w
}

case ${1:-} in
--fresh)
  wineserver -k 2>/dev/null || true
  make_prefix
  exit 0
  ;;
--stop)
  wineserver -k 2>/dev/null || true
  exit 0
  ;;
esac

if [ ! -f "$prefix/system.reg" ]; then
  # Programs started at once wait for the one that makes the prefix.
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  [ -f "$prefix/system.reg" ] || make_prefix
  flock -u 9
  exec 9>&-
fi
exec "$loader" "$@"
