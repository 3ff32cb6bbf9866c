#!/usr/bin/env bash
# Installs what is missing, builds the desktop program and starts it.
# As root the packages are installed directly; otherwise with sudo when it is there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
packages=("${HORALITH_BUILD_PACKAGES[@]}" "${HORALITH_RUN_PACKAGES[@]}")
if ! (ensure_packages "${packages[@]}") 2>/dev/null; then
    if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
        sudo bash -c "source scripts/deps.sh && ensure_packages ${packages[*]}"
    else
        ensure_packages "${packages[@]}"
    fi
fi

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DHORALITH_BENCH=OFF >/dev/null
cmake --build build/run --target horalith -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to show Horalith on; to run it on a virtual one: xvfb-run -a scripts/run.sh (Debian package xvfb)" >&2
    exit 1
fi
exec build/run/src/ui/horalith
