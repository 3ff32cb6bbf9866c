// SPDX-License-Identifier: GPL-3.0-or-later
#include "Statistics.h"

#include <algorithm>
#include <cmath>

void Statistics::Add(double value) {
    ++m_count;
    m_min = m_count == 1 ? value : std::min(m_min, value);
    m_max = m_count == 1 ? value : std::max(m_max, value);
    // Welford's update: no sum of squares that could lose the small spread of large values.
    const double before = value - m_mean;
    m_mean += before / static_cast<double>(m_count);
    m_squares += before * (value - m_mean);
}

double Statistics::StandardDeviation() const {
    return m_count == 0 ? 0 : std::sqrt(m_squares / static_cast<double>(m_count));
}
