#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the receive path, the NTS key exchange's response parser and the check of NTS
# answers with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh [RUNS] [JOBS]   RUNS inputs in all for each target (default 10000000), JOBS processes
# New inputs that reach new code are merged into each target's corpus in tests/fuzz, which
# the tests replay.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${HORALITH_BUILD_PACKAGES[@]}" libgtest-dev clang libclang-rt-14-dev

runs=${1:-10000000}
jobs=${2:-1}
# Each target with its corpus and the longest input worth trying: a datagram the endpoint
# reads, a key exchange response with room for many records, an NTS answer.
targets=("receive_fuzz tests/fuzz/corpus 1100"
         "nts_ke_fuzz tests/fuzz/corpus-nts-ke 8192"
         "nts_answer_fuzz tests/fuzz/corpus-nts-answer 2048")

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHORALITH_FUZZ=ON -DHORALITH_GUI=OFF -DHORALITH_BENCH=OFF >/dev/null
cmake --build build/fuzz --target receive_fuzz nts_ke_fuzz nts_answer_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each job runs its share; a hang of more than 10 s on one input counts as a failure.
per_job=$(( (runs + jobs - 1) / jobs ))
for target in "${targets[@]}"; do
    read -r name corpus max_len <<<"$target"
    echo "== $name"
    mkdir -p "$work/$name"
    cp "$corpus"/* "$work/$name"/
    pids=()
    for ((j = 0; j < jobs; j++)); do
        "build/fuzz/tests/fuzz/$name" -runs="$per_job" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
            -artifact_prefix="$work/$name/" "$work/$name" >"$work/$name.job$j.log" 2>&1 &
        pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    for ((j = 0; j < jobs; j++)); do
        grep -E '^stat::number_of_executed_units|^Done|ERROR|SUMMARY' "$work/$name.job$j.log" || true
    done
    if [ "$status" -ne 0 ]; then
        echo "fuzzing $name found a problem; logs and inputs:" >&2
        for ((j = 0; j < jobs; j++)); do tail -n 40 "$work/$name.job$j.log" >&2; done
        ls "$work/$name"/crash-* "$work/$name"/timeout-* "$work/$name"/leak-* 2>/dev/null >&2 || true
        trap - EXIT
        exit 1
    fi
    "build/fuzz/tests/fuzz/$name" -merge=1 "$corpus" "$work/$name" >/dev/null 2>&1
    echo "corpus: $(ls "$corpus" | wc -l) inputs in $corpus"
done
