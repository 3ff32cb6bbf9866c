// SPDX-License-Identifier: GPL-3.0-or-later
#include "Agreement.h"

#include <algorithm>
#include <cmath>

// Judges each server by its distance from the median, which one wild offset barely moves. Median
// reorders its own copy, so the caller's indexes still match the servers.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    // The other middle value is the largest of the lower half.
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

std::vector<bool> Disagreeing(const std::vector<double>& medians) {
    std::vector<bool> disagreeing(medians.size(), false);
    if (medians.size() < kLeastServersToJudge) return disagreeing;
    const double centre = Median(medians);
    std::vector<double> deviations;
    for (const double median : medians) deviations.push_back(std::abs(median - centre));
    // Medians 0, 0.001 and 0.020 give centre 0.001, deviations 0.001, 0 and 0.019, and spread
    // 0.001: only the third exceeds both 0.005 and 0.003.
    const double spread = Median(deviations);
    for (std::size_t i = 0; i < medians.size(); ++i)
        disagreeing[i] = deviations[i] > kDisagreementSeconds && deviations[i] > kDisagreementDeviations * spread;
    return disagreeing;
}
