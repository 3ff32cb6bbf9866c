# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the README's commands: makes sure Debian packages are installed.
# As root it installs what is missing with apt-get; otherwise it names the packages and stops.

# Packages needed to build Horalith (Qt's CMake files look for some of theirs with pkg-config;
# GnuTLS and Nettle for Network Time Security; the faster linker the test command uses).
HORALITH_BUILD_PACKAGES=(build-essential cmake ninja-build lld pkg-config qt6-base-dev libgnutls28-dev nettle-dev)
# What the tests and benchmarks build with, the real NTP peers the tests start themselves,
# the network namespaces the terminal tests run in, the tool that makes the NTS tests'
# certificates, the font the dialog tests measure their captions with, the locale tool that
# makes de_DE.UTF-8 for the tests of locale-independent numbers, and the validators of the
# desktop entry and the metainfo.
HORALITH_TEST_PACKAGES=(libgtest-dev libbenchmark-dev chrony ntpsec-ntpdig iproute2 gnutls-bin fonts-dejavu-core locales
                        appstream desktop-file-utils)
# What scripts/deb-check.sh needs beside the package's build dependencies (debian/control,
# installed with apt-get build-dep): the package build, its checker and the tool that makes
# the fresh Debian 12 it installs the package into.
HORALITH_DEB_PACKAGES=(dpkg-dev debhelper lintian debootstrap)
# What the desktop program wants at run time beside Qt itself: its platform plugins
# (input methods, desktop themes) and a font.
HORALITH_RUN_PACKAGES=(qt6-qpa-plugins fonts-dejavu-core)

ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
