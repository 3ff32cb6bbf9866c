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
    /// place, and if the layout stays the same they are not laid out again.
    void ReplaceLines(const QStringList& lines);
    /// Adds `lines`, fewer than there are, at the end and removes as many from the front in
    /// place, as LogLines::Shift does, when that changes nothing on screen but the text, as
    /// for ReplaceLines, and the view shows the last line; false, changing nothing, when not.
    bool ShiftLines(const QStringList& lines);

    /// The selected lines in list order, each ending in a newline.
    QString SelectedLinesText() const;

    void doItemsLayout() override;

protected:
    /// Lines whose text changed but whose layout did not leave it as it is. The list view
    /// would lay every line out again, and each layout raises both scroll bars, which
    /// repaints them.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

private:
    /// Whether changing the lines' text in place changes nothing else on screen: nothing is
    /// selected, there is no current line, the mouse is elsewhere and nothing is under way.
    bool OnlyTextWouldChange() const;
    /// Whether rows `first` to `last`, measured anew, leave the layout as it is: the list
    /// stacks rows by their heights and makes every row as wide as the widest, so each row
    /// must keep its height and the widest row its width. When they do, their new sizes
    /// become the ones laid out.
    bool KeptTheLayout(int first, int last);
    int Widest() const;

    LogLines* m_lines;
    /// The size of each row when the lines were last laid out, or since measured anew
    /// without changing the layout.
    std::vector<QSize> m_laidOut;
};
