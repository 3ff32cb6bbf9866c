// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QScrollBar>
#include <algorithm>

#include "ui/LogLineDelegate.h"
#include "ui/LogLines.h"

namespace {

QAction* AddAction(QListView* list, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, list);
    action->setShortcut(shortcut);
    // The keys act only while the view itself has the focus, which leaves them to the other
    // widgets of the window.
    action->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(action);
    return action;
}

}  // namespace

LogView::LogView(QWidget* parent) : QListView(parent), m_lines(new LogLines(this)) {
    setModel(m_lines);
    setItemDelegate(new LogLineDelegate(*m_lines, this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lines keep their full width, so a wide one is reached with the horizontal scroll bar.
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);

    QAction* copy = AddAction(this, tr("&Copy"), QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, [this] {
        const QString text = SelectedLinesText();
        if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    });
    QAction* selectAll = AddAction(this, tr("Select &All"), QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, &QListView::selectAll);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// True when no selection, current row, hover or drag is tied to a row. Changing texts in place
// would leave such a mark on a row that now shows another line.
bool LogView::OnlyTextWouldChange() const {
    return !selectionModel()->hasSelection() && !currentIndex().isValid() && !viewport()->underMouse() &&
           state() == NoState;
}

void LogView::ReplaceLines(const QStringList& lines) {
    if (lines.size() == m_lines->rowCount() && OnlyTextWouldChange()) {
        // The sizes the lines were laid out with are those of the lines on screen.
        executeDelayedItemsLayout();
        m_lines->Replace(lines);
        return;
    }
    // A reset drops the selection and current row along with the old lines; the new ones are then
    // laid out from scratch.
    m_lines->Clear();
    for (const QString& line : lines) m_lines->Insert(m_lines->rowCount(), line);
}

// Returns false with nothing changed when the lines cannot be moved in place. The scroll position
// stays put while the texts move up, so the view must be at the bottom to go on showing the newest
// lines. With 70 rows and 3 new lines, row 3 becomes row 0 and the new lines fill rows 67 to 69.
bool LogView::ShiftLines(const QStringList& lines) {
    const QScrollBar* bar = verticalScrollBar();
    if (lines.size() >= m_lines->rowCount() || bar->value() < bar->maximum() || !OnlyTextWouldChange()) return false;
    // A pending layout must run before the shift, so that m_laidOut describes the rows as they
    // stood.
    executeDelayedItemsLayout();
    m_lines->Shift(lines);
    return true;
}

QString LogView::SelectedLinesText() const {
    QModelIndexList selected = selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end());
    QString text;
    for (const QModelIndex& index : selected) text += index.data().toString() + QLatin1Char('\n');
    return text;
}

// Records the size each position was laid out with. The model's sizes travel with their lines in a
// shift, while these stay with the positions, which is what lets KeptTheLayout compare the two.
void LogView::doItemsLayout() {
    QListView::doItemsLayout();
    m_laidOut.clear();
    for (int row = 0; row < m_lines->rowCount(); ++row) m_laidOut.push_back(m_lines->MeasuredSize(row));
}

void LogView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // When the layout still fits, QListView's own handler is passed over, as it would lay out
    // every row again.
    if (KeptTheLayout(topLeft.row(), bottomRight.row()))
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
}

int LogView::Widest() const {
    int widest = 0;
    for (const QSize& size : m_laidOut) widest = std::max(widest, size.width());
    return widest;
}

// The layout holds if each changed row keeps its height and the widest row keeps its width. Widths
// 200, 340, 180 becoming 340, 180, 220 pass, since the widest is still 340; losing the 340 fails,
// as the horizontal scroll range must shrink.
bool LogView::KeptTheLayout(int first, int last) {
    if (m_laidOut.size() != static_cast<std::size_t>(m_lines->rowCount())) return false;
    std::vector<QSize> measured;
    for (int row = first; row <= last; ++row) {
        const QSize laidOut = m_laidOut[static_cast<std::size_t>(row)];
        const QSize size = sizeHintForIndex(m_lines->index(row));
        // Another height would move all the rows below. New sizes wait in `measured`, so leaving
        // here does not alter m_laidOut.
        if (!laidOut.isValid() || size.height() != laidOut.height()) return false;
        measured.push_back(size);
    }
    const int widest = Widest();
    std::copy(measured.begin(), measured.end(), m_laidOut.begin() + first);
    if (Widest() == widest) return true;
    // The layout will be made again, and measure what it uses then.
    m_laidOut.clear();
    // The emptied record fails the count check above, so later changes also take the full path
    // until doItemsLayout fills it again.
    return false;
}
