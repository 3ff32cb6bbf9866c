// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogLineDelegate.h"

#include <QWidget>

#include "ui/LogLines.h"

namespace {

/// Texts whose sizes are kept: a few full logs' worth.
constexpr qsizetype kTextsKept = 512;

}  // namespace

LogLineDelegate::LogLineDelegate(const LogLines& lines, QObject* parent)
    : QStyledItemDelegate(parent), m_lines(lines) {}

// Tries the size kept with the row, then the one kept under its text, and measures only when both
// fail. The result goes back to the row, so its next request needs no text lookup.
QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
    // Kept sizes hold for one font and style only, so both stores are dropped before either is
    // read.
    if (option.font != m_font || style != m_style) {
        m_lines.ForgetSizes();
        m_byText.clear();
        m_font = option.font;
        m_style = style;
    }
    QSize size = m_lines.MeasuredSize(index.row());
    if (size.isValid()) return size;
    const QString text = index.data().toString();
    const auto known = m_byText.constFind(text);
    if (known != m_byText.constEnd()) {
        size = *known;
    } else {
        size = QStyledItemDelegate::sizeHint(option, index);
        // Emptied as a whole at 512 texts, which bounds the table; sizes already kept with rows
        // stay.
        if (m_byText.size() >= kTextsKept) m_byText.clear();
        m_byText.insert(text, size);
    }
    m_lines.KeepSize(index.row(), size);
    return size;
}
