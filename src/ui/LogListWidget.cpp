/*
 * Builds a list view over a ring of text lines and turns its selection into text for the
 * clipboard. The model and the delegate are children of the view and go with it; the delegate
 * keeps the row sizes it measures in that same model. Copy and Select All are actions of the view,
 * so one set serves both the shortcuts and the context menu.
 */
#include "LogListWidget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QListView>

#include <algorithm>

#include "ui/LogLineDelegate.h"
#include "ui/LogLines.h"

namespace {

void CopySelection(const QListView& list) {
    // The text is empty only when nothing is selected, as even a blank line adds its newline; the
    // clipboard then keeps what it held.
    const QString text = SelectedLinesText(list);
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

QAction* AddAction(QListView* list, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, list);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(action);
    return action;
}

}  // namespace

QListView* CreateLogListWidget(QWidget* parent) {
    auto* list = new QListView(parent);
    auto* lines = new LogLines(list);
    list->setModel(lines);
    list->setItemDelegate(new LogLineDelegate(*lines, list));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lines keep their full width, so a wide one is reached with the horizontal scroll bar.
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideNone);

    QAction* copy = AddAction(list, QObject::tr("&Copy"), QKeySequence::Copy);
    QObject::connect(copy, &QAction::triggered, list, [list] { CopySelection(*list); });
    QAction* selectAll = AddAction(list, QObject::tr("Select &All"), QKeySequence::SelectAll);
    QObject::connect(selectAll, &QAction::triggered, list, &QListView::selectAll);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    return list;
}

// Throws std::bad_cast when the list's model is of another type.
LogLines& LinesOf(const QListView& list) { return dynamic_cast<LogLines&>(*list.model()); }

QString SelectedLinesText(const QListView& list) {
    QModelIndexList selected = list.selectionModel()->selectedIndexes();
    // The selection comes in no promised order; model indexes compare by row first, so rows 5 and
    // 2 come out as 2, 5.
    std::sort(selected.begin(), selected.end());
    QString text;
    for (const QModelIndex& index : selected) text += index.data().toString() + QLatin1Char('\n');
    return text;
}
