#include "LogListWidget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QListWidget>

#include <algorithm>
#include <vector>

namespace {

void CopySelection(const QListWidget& list) {
    const QString text = SelectedLinesText(list);
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

QAction* AddAction(QListWidget* list, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, list);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(action);
    return action;
}

}  // namespace

QListWidget* CreateLogListWidget(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSortingEnabled(false);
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
    QObject::connect(selectAll, &QAction::triggered, list, &QListWidget::selectAll);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    return list;
}

QString SelectedLinesText(const QListWidget& list) {
    std::vector<int> rows;
    for (const QListWidgetItem* item : list.selectedItems()) rows.push_back(list.row(item));
    std::sort(rows.begin(), rows.end());
    QString text;
    for (const int row : rows) text += list.item(row)->text() + QLatin1Char('\n');
    return text;
}
