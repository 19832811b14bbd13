#!/usr/bin/env bash
# Proves the README's two commands on a fresh machine: makes a minimal Debian root (debootstrap,
# variant minbase: nothing but the base system), clones this repository into it and runs
# scripts/run-demo.sh and then scripts/run-tests.sh inside a chroot. A package that a stage needs
# and its install profile (scripts/install-deps.sh) forgets makes this fail here instead of on the
# next new machine. The main command must install its own profile ("demo") and nothing of another
# stage: no package another profile names, no Wine, no cross compiler, no qemu; the check lists
# what it installed and states its time. The test command then runs its quick stages there (the
# formatting check and one GCC build with its math tests, each installing its own profile):
# .ci/run has just run all of them on the host, and the whole set twice would not fit a two-core
# CI run.
#   FRESH_TEST_STAGES (default quick) VORN_TEST_STAGES of the test command in the root (main: the
#                                     formatting check, GCC ASan and Clang; all: every stage)
#   FRESH_SUITE (default bookworm)    the Debian release of the root
#   FRESH_CACHE (default build/fresh-machine)
#                                     where the root's tarball is kept between runs and the root is
#                                     unpacked; the root itself is removed after each run
# Needs root (debootstrap, chroot and mounts). The mirror is the first one the host's apt uses.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh-machine.sh needs root (debootstrap, chroot, mount)" >&2
  exit 2
fi
bash scripts/install-deps.sh debootstrap

suite=${FRESH_SUITE:-bookworm}
cache=${FRESH_CACHE:-$repo/build/fresh-machine}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
tarball=$cache/$suite-minbase.tar.gz
root=$cache/root

# The host's own first Debian mirror, from either form of apt's source lists.
mirror=$(
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ {print $2}'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -nE 's/^deb (\[[^]]*\] )?([^ ]+).*/\2/p'
  } | grep -v -- '-security' | head -n 1 || true
)
if [ -z "$mirror" ]; then
  echo "no Debian mirror found in the host's apt sources" >&2
  exit 2
fi

mounted=()
cleanup() {
  local status=$?
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  # Only remove the root once nothing of the host is mounted inside it.
  if ! grep -q " $root/" /proc/mounts; then
    rm -rf "$root"
  else
    echo "left $root in place: something is still mounted inside it" >&2
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

[ ! -e "$root" ] || rm -rf "$root"
mkdir -p "$root"
start=$(date +%s)
if [ -f "$tarball" ]; then
  echo "== Fresh root: unpacking the cached $suite root"
  tar -xzf "$tarball" -C "$root"
else
  echo "== Fresh root: debootstrap --variant=minbase $suite"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
    tail -n 30 "$cache/debootstrap.log" >&2
    exit 1
  }
  tar -czf "$tarball.part" -C "$root" . && mv "$tarball.part" "$tarball"
fi

# The same package sources as the host (updates and security included), and its name service.
cp /etc/resolv.conf "$root/etc/resolv.conf"
if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
  cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/"
  : >"$root/etc/apt/sources.list"
fi

for dir in proc sys dev; do
  mkdir -p "$root/$dir"
done
mount -t proc proc "$root/proc"
mounted+=("$root/proc")
mount --rbind /sys "$root/sys"
mount --make-rslave "$root/sys"
mounted+=("$root/sys")
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mounted+=("$root/dev")

# The repository arrives as a clone of what is committed here, as a new user would get it. The
# minimal root has no git, so the clone is made from the host and its origin is dropped.
mkdir -p "$root/work"
git clone -q --no-hardlinks "$repo" "$root/work/vorn"
git -C "$root/work/vorn" remote remove origin

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}
root_packages() { in_root dpkg-query -W -f='${Package}\n' | sort; }
root_packages >"$cache/packages-before"

ready=$(date +%s)
echo "== Fresh root ready in $((ready - start)) s; README command 1: bash scripts/run-demo.sh"
in_root /bin/bash -c 'cd /work/vorn && bash scripts/run-demo.sh'
demo_done=$(date +%s)

# What the main command installed: its own profile and what that pulls in, nothing of another
# stage's profile, and in any case no Wine, no cross compiler and no qemu.
root_packages >"$cache/packages-demo"
new=$(comm -13 "$cache/packages-before" "$cache/packages-demo")
others=$(comm -23 <(bash scripts/install-deps.sh --list all | sed 's/:.*//' | sort -u) \
  <(bash scripts/install-deps.sh --list demo | sort -u))
foreign=$({
  comm -12 <(echo "$new") <(echo "$others")
  grep -E '^(wine|qemu)|mingw|-(aarch64|s390x|i686)-linux-gnu|multilib' <<<"$new" || true
} | sort -u)
echo "== README command 1 took $((demo_done - ready)) s and installed $(wc -w <<<"$new") packages:" \
  $new
if [ -n "$foreign" ]; then
  echo "the main command installed packages of other stages: $foreign" >&2
  exit 1
fi
echo "== README command 1 installed nothing of another stage (no Wine, cross compiler or qemu)"
echo "== README command 2: bash scripts/run-tests.sh"
in_root ${FUZZ_SECONDS:+FUZZ_SECONDS=$FUZZ_SECONDS} VORN_TEST_STAGES="${FRESH_TEST_STAGES:-quick}" \
  /bin/bash -c 'cd /work/vorn && bash scripts/run-tests.sh' | tee "$cache/tests.log"
tests_done=$(date +%s)
echo "fresh machine ($suite): root $((ready - start)) s, demo $((demo_done - ready)) s," \
  "tests $((tests_done - demo_done)) s"
# The test command's own closing count, as the last line.
tail -n 1 "$cache/tests.log"
