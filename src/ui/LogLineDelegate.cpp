// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogLineDelegate.h"

#include <QWidget>

#include "ui/LogLines.h"

LogLineDelegate::LogLineDelegate(const LogLines& lines, QObject* parent)
    : QStyledItemDelegate(parent), m_lines(lines) {}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
    if (option.font != m_font || style != m_style) {
        m_lines.ForgetSizes();
        m_font = option.font;
        m_style = style;
    }
    QSize size = m_lines.MeasuredSize(index.row());
    if (!size.isValid()) {
        size = QStyledItemDelegate::sizeHint(option, index);
        m_lines.KeepSize(index.row(), size);
    }
    return size;
}
