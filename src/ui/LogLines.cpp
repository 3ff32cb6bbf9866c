// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogLines.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kFirstRingSize = 16;

}  // namespace

int LogLines::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant LogLines::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count) return QVariant();
    return At(index.row()).text;
}

void LogLines::Insert(int row, QString line) {
    beginInsertRows(QModelIndex(), row, row);
    if (m_count == static_cast<int>(m_slots.size())) Grow();
    ++m_count;
    At(m_count - 1) = Line{std::move(line), QSize()};
    // Lines after `row` move down one slot; at the end nothing moves.
    for (int i = m_count - 1; i > row; --i) std::swap(At(i), At(i - 1));
    endInsertRows();
}

void LogLines::Remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    // Lines before `row` move up one slot; at the front nothing moves.
    for (int i = row; i > 0; --i) std::swap(At(i), At(i - 1));
    At(0) = Line{};
    m_first = (m_first + 1) % static_cast<int>(m_slots.size());
    --m_count;
    endRemoveRows();
}

void LogLines::Clear() {
    beginResetModel();
    for (Line& line : m_slots) line = Line{};
    m_first = 0;
    m_count = 0;
    endResetModel();
}

void LogLines::Replace(const QStringList& lines) {
    if (m_count == 0) return;
    for (int row = 0; row < m_count; ++row) At(row) = Line{lines[row], QSize()};
    emit dataChanged(index(0), index(m_count - 1), {Qt::DisplayRole});
}

void LogLines::Shift(const QStringList& lines) {
    if (lines.isEmpty() || lines.size() >= m_count) return;
    const int ring = static_cast<int>(m_slots.size());
    for (const QString& line : lines) {
        // The first row leaves; the new line goes into the slot after the last, which is
        // the one just freed when the ring is as long as the list.
        At(0) = Line{};
        m_slots[static_cast<std::size_t>((m_first + m_count) % ring)] = Line{line, QSize()};
        m_first = (m_first + 1) % ring;
    }
    emit dataChanged(index(0), index(m_count - 1), {Qt::DisplayRole});
}

QSize LogLines::MeasuredSize(int row) const { return At(row).size; }

void LogLines::KeepSize(int row, QSize size) const { At(row).size = size; }

void LogLines::ForgetSizes() const {
    for (const Line& line : m_slots) line.size = QSize();
}

LogLines::Line& LogLines::At(int row) {
    return m_slots[static_cast<std::size_t>((m_first + row) % static_cast<int>(m_slots.size()))];
}

const LogLines::Line& LogLines::At(int row) const {
    return m_slots[static_cast<std::size_t>((m_first + row) % static_cast<int>(m_slots.size()))];
}

void LogLines::Grow() {
    std::vector<Line> ring(std::max<std::size_t>(kFirstRingSize, 2 * m_slots.size()));
    for (int row = 0; row < m_count; ++row) ring[static_cast<std::size_t>(row)] = std::move(At(row));
    m_slots = std::move(ring);
    m_first = 0;
}
