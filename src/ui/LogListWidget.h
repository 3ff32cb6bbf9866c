#pragma once
/// The list widget behind a dialog's list box.

class QListWidget;
class QString;
class QWidget;

/// A list that keeps its lines in arrival order, scrolls both ways, and lets the user
/// select several lines and copy them (Ctrl+C or its context menu), one line per row.
QListWidget* CreateLogListWidget(QWidget* parent);

/// The selected lines of `list` in list order, each ending in a newline.
QString SelectedLinesText(const QListWidget& list);
