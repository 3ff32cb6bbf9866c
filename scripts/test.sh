#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Horalith and runs every test; then builds and runs the
# tests again with AddressSanitizer and UndefinedBehaviorSanitizer, and once more with
# ThreadSanitizer. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${HORALITH_BUILD_PACKAGES[@]}" "${HORALITH_TEST_PACKAGES[@]}"

cores=$(nproc)
# The tests spend most of their time waiting for peers, child processes and timeouts, so
# more of them run at once than there are cores.
test_jobs=$((2 * cores))

# Line tables only (-g1): what the sanitizers' reports and a backtrace need, at a fraction of
# the compile and link time of full debug information; lld links faster than ld. The
# sanitizer builds use -Og, which compiles faster than -O0 and runs the tests faster too.
# Each library and program compiles as one unity file, so the headers they share (the
# standard library's, Qt's, GoogleTest's) are read once per target rather than once per
# file, and the test programs share precompiled headers: together they take less than half
# the compile time.
fast_build=(-G Ninja
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1"
            -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld"
            -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0
            -DHORALITH_PRECOMPILED_HEADERS=ON)

# Builds one tree and runs its tests: stage NAME TITLE CMAKE-OPTIONS...
stage() {
    local name=$1 title=$2
    shift 2
    echo "== build and test${title}"
    cmake -S . -B "build/$name" "${fast_build[@]}" "$@" >/dev/null
    cmake --build "build/$name" -j "$cores"
    ctest --test-dir "build/$name" --output-on-failure -j "$test_jobs"
}

stage release "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage sanitize " with AddressSanitizer and UndefinedBehaviorSanitizer" \
    -DCMAKE_BUILD_TYPE=Debug -DHORALITH_SANITIZE=ON -DHORALITH_BENCH=OFF
# The sanitizers cannot share a build. Qt's own libraries are not built for ThreadSanitizer:
# tests/tsan.supp leaves out what happens inside them (the tests get it through TSAN_OPTIONS).
# The benchmarks measure speed, which ThreadSanitizer's slowdown makes meaningless.
stage tsan " with ThreadSanitizer" -DCMAKE_BUILD_TYPE=Debug -DHORALITH_TSAN=ON -DHORALITH_BENCH=OFF
