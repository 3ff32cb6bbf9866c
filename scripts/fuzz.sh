#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the receive path with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh [RUNS] [JOBS]   RUNS inputs in all (default 10000000), JOBS processes
# New inputs that reach new code are merged into tests/fuzz/corpus, which the tests replay.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${HORALITH_BUILD_PACKAGES[@]}" libgtest-dev clang libclang-rt-14-dev

runs=${1:-10000000}
jobs=${2:-1}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHORALITH_FUZZ=ON -DHORALITH_GUI=OFF -DHORALITH_BENCH=OFF >/dev/null
cmake --build build/fuzz --target receive_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/* "$work"/
# Each job runs its share; a hang of more than 10 s on one input counts as a failure.
per_job=$(( (runs + jobs - 1) / jobs ))
pids=()
for ((j = 0; j < jobs; j++)); do
    build/fuzz/tests/fuzz/receive_fuzz -runs="$per_job" -timeout=10 -max_len=1100 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work" >"$work/job$j.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for ((j = 0; j < jobs; j++)); do grep -E '^stat::number_of_executed_units|^Done|ERROR|SUMMARY' "$work/job$j.log" || true; done
if [ "$status" -ne 0 ]; then
    echo "fuzzing found a problem; logs and inputs:" >&2
    for ((j = 0; j < jobs; j++)); do tail -n 40 "$work/job$j.log" >&2; done
    ls "$work"/crash-* "$work"/timeout-* "$work"/leak-* 2>/dev/null >&2 || true
    trap - EXIT
    exit 1
fi
build/fuzz/tests/fuzz/receive_fuzz -merge=1 tests/fuzz/corpus "$work" >/dev/null 2>&1
echo "corpus: $(ls tests/fuzz/corpus | wc -l) inputs in tests/fuzz/corpus"
