// SPDX-License-Identifier: GPL-3.0-or-later
#include "SeriesColumns.h"

#include <algorithm>

namespace {

// Reduces a stream of timed values to a bounded row of columns. Add first calls Cover, which
// halves the row and doubles the span until the moment's index lies below the capacity, then folds
// the value into that column; silent stretches stay as columns with count 0.
constexpr SeriesColumns::Column kEmpty{0, 0, 0, 0, 0};

/// The figures of the values of `a` followed by those of `b`.
SeriesColumns::Column Merged(const SeriesColumns::Column& a, const SeriesColumns::Column& b) {
    // An empty column's zeros are placeholders; merged in, they would pull a minimum of 5 down to
    // 0.
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {a.first, b.last, std::min(a.min, b.min), std::max(a.max, b.max), a.count + b.count};
}

}  // namespace

void SeriesColumns::Reset(std::size_t columns) {
    m_capacity = std::max<std::size_t>(columns, 2);
    m_columns.clear();
    m_columns.reserve(m_capacity);
    m_spanMs = 1;
}

// With capacity 4 and span 1, time 9 takes two halvings: 9 / 2 is 4, still too far, and 9 / 4 is
// 2.
void SeriesColumns::Cover(std::uint32_t milliseconds) {
    while (milliseconds / m_spanMs >= m_capacity) HalveColumns();
}

void SeriesColumns::Add(std::uint32_t milliseconds, float value) {
    Cover(milliseconds);
    const std::size_t index = milliseconds / m_spanMs;
    if (index >= m_columns.size()) m_columns.resize(index + 1, kEmpty);
    Column& column = m_columns[index];
    if (column.Empty()) {
        column = {value, value, value, value, 1};
    } else {
        ++column.count;
        column.last = value;
        column.min = std::min(column.min, value);
        column.max = std::max(column.max, value);
    }
}

void SeriesColumns::HalveColumns() {
    const std::size_t halved = (m_columns.size() + 1) / 2;
    for (std::size_t i = 0; i < halved; ++i) {
        const Column& second = 2 * i + 1 < m_columns.size() ? m_columns[2 * i + 1] : kEmpty;
        m_columns[i] = Merged(m_columns[2 * i], second);
    }
    m_columns.resize(halved);
    m_spanMs *= 2;
}
