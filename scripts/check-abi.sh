#!/usr/bin/env bash
# Compares the ABI of a fresh Release build of the libraries with the baseline in abi/ (written by
# scripts/abi-baseline.sh, at the version abi/VERSION names) and fails on a change that can break a
# program built against the baseline: a removed or changed function or variable, a changed layout
# of a type they reach, a changed SONAME. Added functions and variables are allowed. Fails also
# when the project's version is no longer the baseline's: a commit that raises the version (and
# with it the SONAME) renews the baseline in the same commit. abidiff's report is shown for every
# library that changed.
#   check-abi.sh    builds in build/abi (reused), compares, exits non-zero on a break
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-abi-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
[ -f abi/VERSION ] || {
  echo "check-abi: no baseline (abi/VERSION); write one with: bash scripts/abi-baseline.sh" >&2
  exit 1
}
bash scripts/abi-baseline.sh --out "$work/fresh"
baseline_version=$(cat abi/VERSION)
version=$(cat "$work/fresh/VERSION")

# abidiff's exit status is a set of bits: 1 an error, 2 a wrong use, 4 some change, 8 a change
# that is incompatible for certain (a removed symbol). A change of a type's layout sets 4 only, so
# any change but the addition of functions and variables counts as a break: a change whose
# report without the added ones is empty is such an addition.
broken=()
for baseline in abi/*.abi; do
  name=$(basename "$baseline" .abi)
  fresh=$work/fresh/$name.abi
  if [ ! -f "$fresh" ]; then
    echo "check-abi: $name: the build has no such library any more"
    broken+=("$name")
    continue
  fi
  result=0
  abidiff --suppressions abi/vorn.suppr "$baseline" "$fresh" >"$work/$name.txt" 2>&1 || result=$?
  if [ $((result & 3)) -ne 0 ]; then
    cat "$work/$name.txt" >&2
    echo "check-abi: abidiff failed on $name (status $result)" >&2
    exit 1
  fi
  if [ "$result" -eq 0 ]; then
    echo "check-abi: $name: unchanged"
    continue
  fi
  echo "== $name: abidiff $baseline (baseline $baseline_version) against the build ($version)"
  cat "$work/$name.txt"
  added_only=0
  abidiff --no-added-syms --suppressions abi/vorn.suppr "$baseline" "$fresh" >/dev/null 2>&1 ||
    added_only=$?
  if [ "$added_only" -eq 0 ]; then
    echo "check-abi: $name: compatible (functions or variables added)"
  else
    echo "check-abi: $name: INCOMPATIBLE"
    broken+=("$name")
  fi
done
for fresh in "$work"/fresh/*.abi; do
  name=$(basename "$fresh" .abi)
  if [ ! -f "abi/$name.abi" ]; then
    echo "check-abi: $name: a library without a baseline"
    broken+=("$name")
  fi
done

# soname <abi file>: the SONAME the description records.
soname() { sed -n "1s/.* soname='\([^']*\)'.*/\1/p" "$1"; }
status=0
if [ "$version" != "$baseline_version" ]; then
  for name in "${broken[@]}"; do
    if [ -f "abi/$name.abi" ] && [ -f "$work/fresh/$name.abi" ] &&
      [ "$(soname "abi/$name.abi")" = "$(soname "$work/fresh/$name.abi")" ]; then
      echo "check-abi: $name breaks the ABI but keeps the SONAME $(soname "abi/$name.abi"):" \
        "a break raises the version that the SONAME carries (before 1.0 the minor one)"
    fi
  done
  echo "check-abi: the version is $version, the baseline's $baseline_version: the commit that" \
    "changes the version renews the baseline: bash scripts/abi-baseline.sh"
  status=1
elif [ ${#broken[@]} -gt 0 ]; then
  echo "check-abi: ${broken[*]}: the ABI of version $baseline_version is broken. A commit that" \
    "breaks it raises the version (before 1.0 the minor one, which the SONAME carries) and renews" \
    "the baseline in the same commit: bash scripts/abi-baseline.sh"
  status=1
fi
[ "$status" -ne 0 ] || echo "check-abi: passed: the ABI of version $baseline_version holds"
exit $status
