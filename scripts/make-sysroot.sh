#!/usr/bin/env bash
# Makes the sysroot of a cross target: the Debian packages that the build needs beyond the cross
# compiler's own C and C++ runtime (zlib, GoogleTest, GLM), downloaded for the target's
# architecture with apt-get and unpacked with dpkg-deb, never installed (beside the host's
# packages of other versions they would not install). apt works on lists and a cache of its own in
# the sysroot's folder .apt, so the machine's package setup is left as it is. A sysroot made from
# the same packages is kept as it is, so that only the first configure downloads anything.
#   make-sysroot.sh DEBIAN-ARCHITECTURE DIRECTORY     (e.g. arm64 build/sysroot-aarch64)
# The cross toolchain files (cmake/toolchains/) run it when they configure a build.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 DEBIAN-ARCHITECTURE DIRECTORY" >&2
  exit 2
fi
arch=$1
root=$2
packages=(zlib1g zlib1g-dev libgtest-dev libglm-dev)

stamp=$root/.sysroot-packages
wanted="$arch: ${packages[*]}"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

# Only a folder made here (it has the stamp, perhaps of an unfinished run) is ever emptied.
if [ -n "$(ls -A "$root" 2>/dev/null)" ] && [ ! -f "$stamp" ]; then
  echo "make-sysroot.sh: $root holds something else than a sysroot made here" >&2
  exit 2
fi
echo "-- Making the $arch sysroot in $root: ${packages[*]}"
rm -rf "$root"
mkdir -p "$root"
root=$(cd "$root" && pwd)
stamp=$root/.sysroot-packages
echo "unfinished" >"$stamp"
state=$root/.apt
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/parts" "$state/debs"
: >"$state/status"

# The Debian release and the host's first Debian mirror, from either form of apt's source lists.
. /etc/os-release
mirror=$(
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ {print $2}'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -nE 's/^deb (\[[^]]*\] )?([^ ]+).*/\2/p'
  } | grep -v -- '-security' | grep -i debian | head -n 1 || true
)
if [ -z "$mirror" ] || [ -z "${VERSION_CODENAME:-}" ]; then
  echo "make-sysroot.sh: no Debian mirror or release found in the host's apt setup" >&2
  exit 2
fi
echo "deb $mirror $VERSION_CODENAME main" >"$state/sources.list"

apt_options=(-q
  -o "APT::Architecture=$arch" -o "APT::Architectures=$arch"
  -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/parts"
  -o "Dir::State::Lists=$state/lists" -o "Dir::State::status=$state/status"
  -o "Dir::Cache=$state/cache" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update >"$state/update.log" 2>&1 || {
  cat "$state/update.log" >&2
  exit 1
}
(cd "$state/debs" && apt-get "${apt_options[@]}" download "${packages[@]/%/:$arch}")

for deb in "$state/debs"/*.deb; do
  dpkg-deb -x "$deb" "$root"
done
# The packages' absolute links (/usr/lib/<triplet>/libz.so -> /lib/<triplet>/libz.so.1) are made
# relative, into the sysroot instead of the host.
find "$root" -path "$state" -prune -o -type l -lname '/*' -print | while read -r link; do
  ln -sfnr "$root$(readlink "$link")" "$link"
done
rm -rf "$state"
echo "$wanted" >"$stamp"
