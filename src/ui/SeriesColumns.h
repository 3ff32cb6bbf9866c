// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The reduced form a series is drawn from: a few figures per column of the plot.

#include <cstddef>
#include <cstdint>
#include <vector>

/// Splits time since Query into at most `columns` equal spans and keeps, for each, the
/// first, last, least and greatest value that fell into it, and their count. Values come in time order; each
/// costs a constant amount of work. When time runs past the last column, neighbouring
/// columns are merged in pairs and the span doubles, so the form always covers the whole
/// run in no more columns than the plot has pixels, however many values it holds.
class SeriesColumns {
public:
    struct Column {
        float first, last, min, max;
        std::uint32_t count;  ///< values that fell into it
        bool Empty() const { return count == 0; }
    };

    /// Drops every value; from now on at most `columns` (at least 2).
    void Reset(std::size_t columns);
    void Add(std::uint32_t milliseconds, float value);
    /// Widens the columns until they cover `milliseconds` too, without a value there; so
    /// series of one picture keep the same span when one of them falls silent.
    void Cover(std::uint32_t milliseconds);

    /// Column i covers [i x SpanMs(), (i + 1) x SpanMs()) ms; the last one holds the
    /// latest value.
    const std::vector<Column>& Columns() const { return m_columns; }
    std::uint32_t SpanMs() const { return m_spanMs; }
    std::size_t Capacity() const { return m_capacity; }

private:
    void HalveColumns();

    std::vector<Column> m_columns;
    std::size_t m_capacity = 2;
    std::uint32_t m_spanMs = 1;
};
