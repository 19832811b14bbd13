#!/usr/bin/env bash
# Builds the Debian packages (cmake/VornPackage.cmake) with the package workflow preset, checks
# that the libraries hold no fault point, runs lintian on the packages (any error fails), checks
# what each one holds, installs them with dpkg, builds the consumer test project
# (tests/consumer/project) against /usr, and a program through pkg-config, and runs them, runs the
# installed programs, then purges the packages again and checks that none of their files is left:
# the system ends as it was. Refuses to start while a vorn package is installed, so that it never
# removes one it did not install.
#
# The build goes to build/package (the preset's folder), the packages to build/package/packages/.
# Needs root, or sudo, for dpkg.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

bash scripts/install-deps.sh packages
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

packages=(vorn-tools-dbgsym vorn-tools libvorn-dev libvorncore0.2-dbgsym libvorncore0.2)
installed() { dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "$@" 2>/dev/null | grep -E ' .i' || true; }
if [ -n "$(installed "${packages[@]}")" ]; then
  echo "check-packages: a vorn package is installed already; remove it first:" >&2
  installed "${packages[@]}" >&2
  exit 1
fi

build_dir=build/package
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-packages-XXXXXX")
purge() {
  if [ -n "$(installed "${packages[@]}")" ]; then
    "${sudo_cmd[@]}" dpkg --purge "${packages[@]}" >/dev/null
  fi
  rm -rf "$work"
}
trap purge EXIT
fail() {
  echo "check-packages: $*" >&2
  exit 1
}

echo "== The package workflow ($build_dir)"
rm -rf "$build_dir/packages"
cmake --workflow --preset package >"$work/workflow.log" 2>&1 || {
  cat "$work/workflow.log"
  fail "cmake --workflow --preset package failed"
}

debs=("$build_dir"/packages/*.deb)
ddebs=("$build_dir"/packages/*.ddeb)
[ ${#debs[@]} -eq 3 ] || fail "expected 3 packages, found: ${debs[*]}"
[ ${#ddebs[@]} -eq 2 ] || fail "expected 2 debug-symbol packages, found: ${ddebs[*]}"

# The build tree's libraries still have their symbol tables: none may hold the fault seam.
for library in core/libVornCore.so pcb/libVornPCB.so import/libVornImport.so; do
  name=${library##*/lib}
  cmake -DNM=nm -DSYMBOLS_NM=nm -DFAULT_POINTS=OFF -DLIBRARY="$build_dir/$library" \
    -DNAMESPACE="${name%.so}" -P tests/exports/check_exports.cmake
done

echo "== lintian"
# Errors fail; warnings (no manual pages) are shown.
lintian_status=0
lintian --tag-display-limit 0 "${debs[@]}" "${ddebs[@]}" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
if grep -q '^E: ' "$work/lintian.txt" || [ "$lintian_status" -gt 1 ]; then
  fail "lintian reports errors (status $lintian_status)"
fi
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# contains <package> <path>...: every path is in the package.
contains() {
  local deb package=$1
  shift
  deb=$(ls "$build_dir"/packages/"${package}"_*.deb) || fail "no package $package"
  local listing
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s| ->.*||')
  for path in "$@"; do
    grep -qx "$path" <<<"$listing" || fail "$package lacks $path"
  done
}
lib=/usr/lib/$triplet
contains libvorncore0.2 "$lib/libVornCore.so.0.2" "$lib/libVornPCB.so.0.2.0" \
  "$lib/libVornImport.so.0.2" /usr/share/doc/libvorncore0.2/copyright
contains libvorn-dev "$lib/libVornImport.so" /usr/include/VornCore/storage.h \
  /usr/include/VornCore/export.h /usr/include/VornImport/VornImport.h \
  "$lib/cmake/Vorn/VornConfig.cmake" "$lib/cmake/Vorn/VornConfigVersion.cmake" \
  "$lib/pkgconfig/vorn-import.pc" /usr/share/doc/vorn/guide.md /usr/share/doc/vorn/pcb-format.md \
  /usr/share/doc/vorn/LICENSE /usr/share/doc/vorn/api/index.html /usr/share/doc/libvorn-dev/copyright
contains vorn-tools /usr/bin/vorn-pcb-dump /usr/share/doc/vorn-tools/copyright \
  /usr/share/doc/vorn-tools/changelog.Debian.gz
for deb in "${debs[@]}"; do
  echo "-- $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done

echo "== dpkg -i"
"${sudo_cmd[@]}" dpkg -i "${debs[@]}" "${ddebs[@]}" >/dev/null
[ "$(installed "${packages[@]}" | wc -l)" -eq 5 ] || fail "not all five packages installed"
# In the loader's own folders the binaries need no run path, and carry none.
for binary in "$lib/libVornCore.so.0.2" "$lib/libVornPCB.so.0.2" "$lib/libVornImport.so.0.2" \
  /usr/bin/vorn-pcb-dump; do
  if readelf -d "$binary" | grep -qE '\((RUNPATH|RPATH)\)'; then
    fail "$binary has a run path: $(readelf -d "$binary" | grep -E 'RUNPATH|RPATH')"
  fi
done

echo "== The consumer project against /usr"
cmake -S tests/consumer/project -B "$work/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" >/dev/null
mkdir "$work/run"
output=$(cd "$work/run" && env -u LD_LIBRARY_PATH "$work/consumer/consumer")
grep -qx "consumer ok" <<<"$output" || fail "consumer: $output"
echo "$output"
flags=$(pkg-config --cflags --libs vorn-import)
for flag in -lVornImport -lVornPCB -lVornCore; do
  grep -q -- "$flag" <<<"$flags" || fail "pkg-config vorn-import: $flags"
done
echo "-- through pkg-config"
# shellcheck disable=SC2046 # pkg-config's flags are words
g++ -std=c++17 -o "$work/consumer-pc" tests/consumer/project/main.cpp \
  $(pkg-config --cflags --libs vorn-import vorn-core)
mkdir "$work/run-pc"
output=$(cd "$work/run-pc" && env -u LD_LIBRARY_PATH "$work/consumer-pc")
grep -qx "consumer ok" <<<"$output" || fail "consumer through pkg-config: $output"

echo "== The installed programs"
echo "-- vorn-pcb-dump"
dump=$(cd "$work/run" && env -u LD_LIBRARY_PATH vorn-pcb-dump consumer.pcb)
grep -q '^A\[0\] "item"' <<<"$dump" || fail "vorn-pcb-dump: $dump"
env -u LD_LIBRARY_PATH vorn-pcb-dump --help | grep -q '^usage: vorn-pcb-dump FILE' ||
  fail "vorn-pcb-dump --help"
if [ -x /usr/bin/vorn-demo ]; then
  echo "-- vorn-demo"
  (cd "$work/run" && env -u LD_LIBRARY_PATH vorn-demo "$work/run/demo" >"$work/demo.txt") ||
    fail "vorn-demo: $(cat "$work/demo.txt")"
  grep -q '^result: passed' "$work/demo.txt" || fail "vorn-demo: $(cat "$work/demo.txt")"
fi

echo "== dpkg --purge"
"${sudo_cmd[@]}" dpkg --purge "${packages[@]}" >/dev/null
[ -z "$(installed "${packages[@]}")" ] || fail "packages left installed"
for path in /usr/include/VornCore /usr/include/VornPCB /usr/include/VornImport \
  "$lib/cmake/Vorn" /usr/share/doc/vorn /usr/bin/vorn-pcb-dump "$lib/libVornCore.so.0.2"; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done
echo "check-packages: passed"
