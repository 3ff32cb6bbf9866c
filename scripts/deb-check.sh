#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Horalith's Debian package and installs it into a fresh Debian 12 made for the
# purpose, then checks that the program, its desktop entry, metainfo, icons and manual page
# are where the desktop looks for them and that the program's libraries are all there.
# When the build's `horalith --version` prints a version, the installed one must print
# the same. Needs root (debootstrap, chroot) and takes a few minutes:
#   scripts/deb-check.sh
# The new system comes from the Debian mirror apt is configured with here, and is
# unmounted and removed again on every exit.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "deb-check: needs root, for debootstrap and chroot" >&2
    exit 1
fi
source scripts/deps.sh
# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies; CPack looks for ELF files with `file`.
ensure_packages "${HORALITH_BUILD_PACKAGES[@]}" dpkg-dev file debootstrap

suite=bookworm

echo "== build the package"
cmake -S . -B build/deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DHORALITH_BENCH=OFF >/dev/null
cmake --build build/deb -j "$(nproc)"
rm -f build/deb/horalith_*.deb
(cd build/deb && cpack -G DEB >/dev/null)
deb=$(ls build/deb/horalith_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

# The Debian sources apt here reads for this release, as "URI SUITE" lines: the base
# suite first, then its updates and security suites.
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    awk -v s="$suite" '$3 == "main" && ($2 == s || index($2, s "-") == 1) { print $1, $2 }' | sort -u -k2,2)
mirror=$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$sources")
if [ -z "$mirror" ]; then
    echo "deb-check: apt has no source for $suite main; nothing to make the new system from" >&2
    exit 1
fi

work=$(mktemp -d /var/tmp/horalith-deb-check.XXXXXX)
root=$work/root
cleanup() {
    # Deepest mount first; the removal stays on this file system in case an unmount failed.
    awk -v w="$work" 'index($2, w "/") == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r mount; do umount "$mount" || umount -l "$mount"; done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== make a fresh Debian 12 in $root from $mirror (takes minutes)"
if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    exit 1
fi
mount -t proc proc "$root/proc"

# The same suites as here, so the package's versioned dependencies can be met, and apt's
# settings for how old the mirror's release files may be.
awk '{ print "deb", $1, $2, "main" }' <<<"$sources" >"$root/etc/apt/sources.list"
apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' >"$root/etc/apt/apt.conf.d/90mirror" || true
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== install the package there"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
# Without Recommends: what Depends brings must be enough to run the program.
if ! in_root sh -c "apt-get update -qq && cd /tmp && apt-get install -y --no-install-recommends ./$(basename "$deb")" \
        >"$work/install.log" 2>&1; then
    tail -n 30 "$work/install.log" >&2
    exit 1
fi
echo "installed with its dependencies: $(grep -c '^Setting up ' "$work/install.log") packages"

echo "== check the installed files"
scripts/check-installed.sh "$root/usr"
missing=$(in_root ldd /usr/bin/horalith | grep 'not found' || true)
if [ -n "$missing" ]; then
    echo "deb-check: libraries missing in the new system:" >&2
    echo "$missing" >&2
    exit 1
fi
echo "every library of /usr/bin/horalith is installed"

# No display here: a build without --version says so and stops instead of opening a window.
build_version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 build/deb/src/ui/horalith --version 2>/dev/null || true)
if grep -q '[0-9]' <<<"$build_version"; then
    installed_version=$(in_root timeout 10 horalith --version 2>&1 || true)
    if [ "$installed_version" != "$build_version" ]; then
        echo "deb-check: the installed horalith --version printed '$installed_version', the build '$build_version'" >&2
        exit 1
    fi
    echo "horalith --version: $installed_version"
else
    echo "horalith --version prints no version in this build; checked the files only"
fi
echo "deb-check: $(basename "$deb") installs and is complete in a fresh Debian 12"
