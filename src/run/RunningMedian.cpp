// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningMedian.h"

#include <algorithm>
#include <functional>

// Splits the values between two heaps whose fronts meet at the median. Add evens out their sizes
// before it returns, and Median relies on that.
void RunningMedian::Add(double value) {
    if (m_lower.empty() || value <= m_lower.front()) {
        m_lower.push_back(value);
        std::push_heap(m_lower.begin(), m_lower.end());
    } else {
        m_upper.push_back(value);
        std::push_heap(m_upper.begin(), m_upper.end(), std::greater<>());
    }
    // Moves the top of the larger half over until the halves balance again.
    if (m_lower.size() > m_upper.size() + 1) {
        // pop_heap only moves the largest value to the back, so it is copied from there before
        // pop_back drops it.
        std::pop_heap(m_lower.begin(), m_lower.end());
        m_upper.push_back(m_lower.back());
        m_lower.pop_back();
        std::push_heap(m_upper.begin(), m_upper.end(), std::greater<>());
    } else if (m_upper.size() > m_lower.size()) {
        std::pop_heap(m_upper.begin(), m_upper.end(), std::greater<>());
        m_lower.push_back(m_upper.back());
        m_upper.pop_back();
        std::push_heap(m_lower.begin(), m_lower.end());
    }
}

void RunningMedian::Clear() {
    m_lower.clear();
    m_upper.clear();
}

double RunningMedian::Median() const {
    if (m_lower.empty()) return 0;
    // An odd count leaves the extra value in the lower half: 5, 3, 1 end as {3, 1} and {5}, median
    // 3.
    if (m_lower.size() > m_upper.size()) return m_lower.front();
    return (m_lower.front() + m_upper.front()) / 2;
}
