// SPDX-License-Identifier: GPL-3.0-or-later
#include "Percentiles.h"

#include <algorithm>

std::int64_t NearestRank(const std::vector<std::int64_t>& sorted, int perMille) {
    if (sorted.empty()) return 0;
    const std::size_t n = sorted.size();
    const std::size_t bounded = static_cast<std::size_t>(std::clamp(perMille, 0, 1000));
    const std::size_t rank = (bounded * n + 999) / 1000;
    return sorted[rank == 0 ? 0 : rank - 1];
}

LatencySummary Summarise(std::vector<std::int64_t>& samples) {
    std::sort(samples.begin(), samples.end());
    LatencySummary summary;
    summary.p50 = NearestRank(samples, 500);
    summary.p90 = NearestRank(samples, 900);
    summary.p99 = NearestRank(samples, 990);
    summary.p999 = NearestRank(samples, 999);
    summary.max = samples.empty() ? 0 : samples.back();
    return summary;
}
