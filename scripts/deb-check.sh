#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Horalith's Debian package with dpkg-buildpackage from a copy of this tree, checks
# it with lintian (no error, no warning), and installs it into a fresh Debian 12 made for
# the purpose, then checks that the program, its desktop entry, metainfo, icons, manual
# page and copyright file are where they belong, that the program's libraries are all
# there and that it prints the package's version and its licence. Needs root (build
# dependencies, debootstrap, chroot) and takes a few minutes:
#   scripts/deb-check.sh
# The package and its build are left in build/deb. The new system comes from the Debian
# mirror apt is configured with here, and is unmounted and removed again on every exit.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "deb-check: needs root, for the build dependencies, debootstrap and chroot" >&2
    exit 1
fi
source scripts/deps.sh
ensure_packages "${HORALITH_DEB_PACKAGES[@]}"
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
    echo "Installing the build dependencies of debian/control"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq ./ >/dev/null
fi

suite=bookworm
version=$(dpkg-parsechangelog -S Version)
upstream_version=${version%-*}

echo "== build the package $version"
# dpkg-buildpackage writes the package beside the tree it builds, so it builds a copy of
# the files git knows (committed or not, as they are now) in build/deb.
rm -rf build/deb
src=build/deb/horalith-$upstream_version
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
if ! (cd "$src" && dpkg-buildpackage -us -uc -b) >build/deb/build.log 2>&1; then
    tail -n 40 build/deb/build.log >&2
    echo "deb-check: dpkg-buildpackage failed; its output is in build/deb/build.log" >&2
    exit 1
fi
deb=build/deb/horalith_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

echo "== lintian"
# Its overrides, each with the reason, are in debian/*.lintian-overrides.
lintian_status=0
lintian --fail-on error,warning "$deb" >build/deb/lintian.log 2>&1 || lintian_status=$?
grep -v 'running with root privileges' build/deb/lintian.log || echo "lintian: nothing to report"
if [ "$lintian_status" -ne 0 ]; then
    echo "deb-check: lintian reports errors or warnings on $deb" >&2
    exit 1
fi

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

[ -f "$root/usr/share/doc/horalith/copyright" ] || { echo "deb-check: no /usr/share/doc/horalith/copyright" >&2; exit 1; }

installed_version=$(in_root timeout 10 horalith --version 2>&1 || true)
if [ "$(head -n 1 <<<"$installed_version")" != "horalith $upstream_version" ] ||
        ! grep -q '^License GPL-3.0-or-later' <<<"$installed_version"; then
    echo "deb-check: the installed horalith --version printed:" >&2
    echo "$installed_version" >&2
    echo "deb-check: expected 'horalith $upstream_version' and a line 'License GPL-3.0-or-later'" >&2
    exit 1
fi
echo "horalith --version: $(head -n 1 <<<"$installed_version"), $(grep '^License' <<<"$installed_version")"
echo "deb-check: $(basename "$deb") builds, passes lintian, installs and is complete in a fresh Debian 12"
