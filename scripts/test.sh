#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Horalith and runs every test; then builds and runs the
# tests again with AddressSanitizer and UndefinedBehaviorSanitizer, and once more with
# ThreadSanitizer. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${HORALITH_BUILD_PACKAGES[@]}" "${HORALITH_TEST_PACKAGES[@]}"

jobs=$(nproc)

echo "== build and test"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHORALITH_SANITIZE=ON -DHORALITH_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# The sanitizers cannot share a build. Qt's own libraries are not built for ThreadSanitizer:
# tests/tsan.supp leaves out what happens inside them (the tests get it through TSAN_OPTIONS).
# The benchmarks measure speed, which ThreadSanitizer's slowdown makes meaningless.
echo "== build and test with ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHORALITH_TSAN=ON -DHORALITH_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs"
ctest --test-dir build/tsan --output-on-failure -j "$jobs"
