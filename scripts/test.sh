#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Horalith with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test; then builds and runs the tests again with ThreadSanitizer, and once
# more in the release build. Exits non-zero when any test fails.
#
# The tests spend most of their time waiting for peers, child processes and timeouts, so
# the sanitizer builds' tests run while the next build compiles, and more of them run at
# once than there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${HORALITH_BUILD_PACKAGES[@]}" "${HORALITH_TEST_PACKAGES[@]}"

cores=$(nproc)
test_jobs=$((4 * cores))

# Line tables only (-g1): what the sanitizers' reports and a backtrace need, at a fraction of
# the compile and link time of full debug information; lld links faster than ld.
fast_build=(-G Ninja
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_CXX_FLAGS_DEBUG="-g1"
            -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld")

# Builds one tree: build NAME TITLE CMAKE-OPTIONS...
build() {
    local name=$1 title=$2
    shift 2
    echo "== build${title}"
    cmake -S . -B "build/$name" "${fast_build[@]}" "$@" >/dev/null
    cmake --build "build/$name" -j "$cores"
}

# Runs one tree's tests in the background, into build/NAME/ctest.log: start_tests NAME
start_tests() {
    ctest --test-dir "build/$1" --output-on-failure -j "$test_jobs" >"build/$1/ctest.log" 2>&1 &
    test_pids[$1]=$!
}

# Waits for one tree's tests and shows what they printed: finish_tests NAME TITLE
failed=0
finish_tests() {
    local status=0
    wait "${test_pids[$1]}" || status=$?
    echo "== test${2}"
    cat "build/$1/ctest.log"
    [ "$status" -eq 0 ] || failed=1
}

declare -A test_pids
# Tests still running when a build fails end with the script.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

# The sanitizer builds come first: their tests run while the next build compiles, and they
# allow for a slowed-down program in what they time. The tests of the release build, which
# check that the dialog keeps its pace, run last, with no build beside them.
build sanitize " with AddressSanitizer and UndefinedBehaviorSanitizer" \
    -DCMAKE_BUILD_TYPE=Debug -DHORALITH_SANITIZE=ON -DHORALITH_BENCH=OFF
start_tests sanitize

# The sanitizers cannot share a build. Qt's own libraries are not built for ThreadSanitizer:
# tests/tsan.supp leaves out what happens inside them (the tests get it through TSAN_OPTIONS).
# The benchmarks measure speed, which ThreadSanitizer's slowdown makes meaningless.
build tsan " with ThreadSanitizer" -DCMAKE_BUILD_TYPE=Debug -DHORALITH_TSAN=ON -DHORALITH_BENCH=OFF
finish_tests sanitize " with AddressSanitizer and UndefinedBehaviorSanitizer"
start_tests tsan

build release "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
finish_tests tsan " with ThreadSanitizer"
start_tests release
finish_tests release ""

exit "$failed"
