// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Count, minimum, mean, maximum and standard deviation of a stream of values.

#include <cstddef>

/// Keeps running figures of the values added, not the values themselves.
class Statistics {
public:
    void Add(double value);

    std::size_t Count() const { return m_count; }
    /// The figures below are 0 while nothing was added.
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    double Mean() const { return m_mean; }
    /// The standard deviation of the values added, with their count as the divisor.
    double StandardDeviation() const;

private:
    std::size_t m_count = 0;
    double m_min = 0;
    double m_max = 0;
    double m_mean = 0;
    double m_squares = 0;  ///< sum of squared differences from the mean, updated as values come
};
