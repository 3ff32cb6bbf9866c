// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The lines behind the log's list view.

#include <QAbstractListModel>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

/// The lines of a list box in the order they were placed, held in a ring of slots that
/// are reused: lines added at the end while the oldest leave from the front cost no
/// allocation once the ring is as long as the list. Each line also keeps its size on
/// screen once it has been measured, so a layout measures only lines it has not seen.
class LogLines : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// The line's text for the display role; nothing for other roles.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// Places `line` before row `row`; rowCount() places it at the end.
    void Insert(int row, QString line);
    void Remove(int row);
    void Clear();
    /// Gives each row the text at its place in `lines`, which holds one for every row.
    void Replace(const QStringList& lines);
    /// Moves every line up by as many rows as `lines` holds, fewer than there are rows,
    /// dropping the first ones and placing `lines` in the rows freed at the end. The lines
    /// that stay keep their measured sizes.
    void Shift(const QStringList& lines);

    /// The size kept for row `row`, or an invalid size if it has not been measured.
    QSize MeasuredSize(int row) const;
    void KeepSize(int row, QSize size) const;
    /// Drops every kept size, when what they were measured with has changed.
    void ForgetSizes() const;

private:
    struct Line {
        QString text;
        mutable QSize size;  ///< invalid until measured
    };

    Line& At(int row);
    const Line& At(int row) const;
    /// Doubles the ring, keeping the lines in order from slot 0.
    void Grow();

    std::vector<Line> m_slots;
    int m_first = 0;  ///< slot of row 0
    int m_count = 0;
};
