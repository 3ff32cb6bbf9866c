// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Latency percentiles by the nearest-rank method.

#include <cstdint>
#include <vector>

struct LatencySummary {
    std::int64_t p50 = 0;
    std::int64_t p90 = 0;
    std::int64_t p99 = 0;
    std::int64_t p999 = 0;  ///< the 99.9th percentile
    std::int64_t max = 0;
};

/// The sample at rank ceil(perMille / 1000 x n) of the `sorted` samples (ascending), rank
/// 1 at the least; 0 when there are none. Per mille, so that p99.9 is one of them.
std::int64_t NearestRank(const std::vector<std::int64_t>& sorted, int perMille);

/// Sorts `samples` and summarises them; all zero when there are none.
LatencySummary Summarise(std::vector<std::int64_t>& samples);
