#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the desktop program and starts it; without a display it
# says so and stops before doing anything.
# As root it installs missing packages itself; otherwise it names them and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to show Horalith on; to run it on a virtual one: xvfb-run -a scripts/run.sh (Debian package xvfb)" >&2
    exit 1
fi
source scripts/deps.sh
ensure_packages "${HORALITH_BUILD_PACKAGES[@]}" "${HORALITH_RUN_PACKAGES[@]}"

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DHORALITH_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)"
exec build/run/src/ui/horalith
