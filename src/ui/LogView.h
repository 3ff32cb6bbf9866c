// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The list view behind a dialog's list box.

#include <QListView>
#include <QSize>
#include <QStringList>
#include <vector>

class LogLines;

/// A list that keeps its lines (LogLines) in arrival order, scrolls both ways, and lets the
/// user select several lines and copy them (Ctrl+C or its context menu), one line per row.
class LogView : public QListView {
public:
    explicit LogView(QWidget* parent);

    LogLines& Lines() const { return *m_lines; }

    /// Shows `lines` instead of the lines there are, as emptying the list and adding them
    /// would. When that would change nothing on screen but the text (the same number of
    /// lines, nothing selected, no current line, the mouse elsewhere), the lines change in
    /// place, and if each keeps its size they are not laid out again.
    void ReplaceLines(const QStringList& lines);

    /// The selected lines in list order, each ending in a newline.
    QString SelectedLinesText() const;

    void doItemsLayout() override;

protected:
    /// Lines whose text changed but whose size did not leave the layout as it is. The list
    /// view would lay every line out again, and each layout raises both scroll bars, which
    /// repaints them.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

private:
    bool KeptTheirSizes(int first, int last) const;

    LogLines* m_lines;
    /// The size of each row when the lines were last laid out.
    std::vector<QSize> m_laidOut;
};
