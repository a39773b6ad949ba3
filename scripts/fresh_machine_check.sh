#!/usr/bin/env bash
# Runs the README's two commands on a machine that has none of the packages
# a developer installed by hand: a Debian 12 minimal base system made with
# debootstrap in DIR, with only what the project's own lists then install.
# Before a release, and after a change to the package lists or the scripts.
#
#   sudo scripts/fresh_machine_check.sh [--ci] [--keep] DIR
#
# In DIR (which must not exist yet), from a clone of this repository's
# committed HEAD (uncommitted changes are not in it):
#   1. as a user without root or sudo, scripts/test.sh must stop at once
#      naming the missing packages;
#   2. as root, scripts/demo.sh, then scripts/test.sh;
#   3. with --ci, CI=true bash .ci/run as well (clang, sanitizers, fuzzing).
# The builds use every core (nproc): run it under taskset to use fewer.
# --keep leaves DIR in place (unmounted) for a look afterwards; else it is
# removed. TAVSD_DEBIAN_MIRROR picks the mirror (http://deb.debian.org/debian).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

ci=0 keep=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --ci) ci=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: $0 [--ci] [--keep] DIR" >&2; exit 2 ;;
  esac
  shift
done
if (($# != 1)); then
  echo "usage: $0 [--ci] [--keep] DIR" >&2
  exit 2
fi
root=$1
if [[ $(id -u) -ne 0 ]]; then
  echo "fresh_machine_check: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi
if [[ -e $root ]]; then
  echo "fresh_machine_check: $root exists; give a new folder" >&2
  exit 1
fi
source scripts/install_packages.sh
install_packages debootstrap

mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" || umount -l "${mounts[i]}" || true; done
  mounts=()
  if ((keep == 0)) && [[ -d $root ]]; then
    # Only once nothing is mounted below it any more.
    if ! grep -q " $(realpath "$root")/" /proc/mounts; then rm -rf --one-file-system "$root"; fi
  fi
}
trap cleanup EXIT

step() { printf '\n== %s (%s) ==\n' "$1" "$(date +%T)"; }

step "Debian 12 base system in $root"
debootstrap --variant=minbase bookworm "$root" "${TAVSD_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$root/$m"
  mounts+=("$root/$m")
done

git clone -q "$repo" "$root/root/tavsd"
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "cd /root/tavsd && $1" </dev/null
}

step "as a user without root: scripts/test.sh names what is missing"
chroot "$root" useradd -m -s /bin/bash tester
git clone -q "$repo" "$root/home/tester/tavsd"
chroot "$root" chown -R tester:tester /home/tester/tavsd
set +e
out=$(chroot "$root" /usr/bin/env -i HOME=/home/tester PATH=/usr/local/bin:/usr/bin:/bin \
  setpriv --reuid=tester --regid=tester --init-groups bash -c 'cd ~/tavsd && scripts/test.sh' 2>&1 </dev/null)
status=$?
set -e
printf '%s\n' "$out"
if ((status == 0)) || ! grep -q '^missing Debian packages: ' <<<"$out" || ! grep -q 'apt-get install -y' <<<"$out"; then
  echo "fresh_machine_check: FAILED: without root, scripts/test.sh should stop naming the packages" >&2
  exit 1
fi

step "as root: scripts/demo.sh"
in_root scripts/demo.sh
step "as root: scripts/test.sh"
in_root scripts/test.sh
if ((ci)); then
  step "as root: bash .ci/run"
  CI=true in_root 'bash .ci/run'
fi
step "passed"
