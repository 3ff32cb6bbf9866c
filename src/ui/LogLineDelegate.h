// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// How the log's list view sizes its rows.

#include <QFont>
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>

class LogLines;
class QStyle;

/// Draws and sizes each line as the standard delegate does, but measures a line once: the
/// list view asks for the size of every row at each layout and of every row in view at
/// each paint, and measuring means shaping the line's text. The sizes live with the
/// lines and are measured again after a change of font or style. The sizes of the texts
/// measured last are kept as well, so a text that comes again, as "Org=Invalid" does in
/// every request from a client, is not measured again.
class LogLineDelegate : public QStyledItemDelegate {
public:
    LogLineDelegate(const LogLines& lines, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const LogLines& m_lines;
    /// Sizes by text, measured with m_font and m_style; emptied when full.
    mutable QHash<QString, QSize> m_byText;
    /// What the kept sizes were measured with.
    mutable QFont m_font;
    mutable const QStyle* m_style = nullptr;
};
