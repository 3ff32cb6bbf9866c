#pragma once
/// The list view behind a dialog's list box.

class LogLines;
class QListView;
class QString;
class QWidget;

/// A list that keeps its lines (a LogLines model) in arrival order, scrolls both ways, and
/// lets the user select several lines and copy them (Ctrl+C or its context menu), one line
/// per row.
QListView* CreateLogListWidget(QWidget* parent);

/// The lines of a list made by CreateLogListWidget.
LogLines& LinesOf(const QListView& list);

/// The selected lines of `list` in list order, each ending in a newline.
QString SelectedLinesText(const QListView& list);
