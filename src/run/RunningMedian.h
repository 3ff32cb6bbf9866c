// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The median of a stream of values, ready at any moment.

#include <cstddef>
#include <vector>

/// Keeps the lower half of the values in a max-heap and the upper half in a min-heap, so
/// adding a value costs O(log n) and the median is read without sorting anything.
class RunningMedian {
public:
    void Add(double value);
    void Clear();

    std::size_t Count() const { return m_lower.size() + m_upper.size(); }
    /// The middle value, or the mean of the middle two; 0 for none.
    double Median() const;
    /// The room the values take, in bytes.
    std::size_t Bytes() const { return (m_lower.capacity() + m_upper.capacity()) * sizeof(double); }

private:
    std::vector<double> m_lower;  ///< max-heap; as large as m_upper or one larger
    std::vector<double> m_upper;  ///< min-heap
};
