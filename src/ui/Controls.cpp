// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include <QComboBox>
#include <QScrollBar>
#include <QStringList>

#include "ui/LineRing.h"
#include "ui/LogLines.h"
#include "ui/LogView.h"

std::string CComboBox::GetWindowText() const { return m_combo->currentText().toStdString(); }

void CComboBox::SetWindowText(const std::string& text) { m_combo->setEditText(QString::fromStdString(text)); }

int CComboBox::FindStringExact(const std::string& text) const {
    const int index = m_combo->findText(QString::fromStdString(text), Qt::MatchFixedString);
    return index < 0 ? CB_ERR : index;
}

int CComboBox::AddString(const std::string& text) {
    const QString item = QString::fromStdString(text);
    int index = 0;
    while (index < m_combo->count() && QString::compare(m_combo->itemText(index), item, Qt::CaseInsensitive) <= 0)
        ++index;
    // Inserting into the list must not replace what the user sees in the edit field.
    const QString shown = m_combo->currentText();
    m_combo->insertItem(index, item);
    m_combo->setEditText(shown);
    return index;
}

int CListBox::InsertString(int nIndex, const std::string& line) {
    const int index = nIndex < 0 ? m_list->Lines().rowCount() : nIndex;
    m_list->Lines().Insert(index, QString::fromStdString(line));
    return index;
}

int CListBox::GetCount() const { return m_list->Lines().rowCount(); }

int CListBox::DeleteString(int nIndex) {
    QScrollBar* bar = m_list->verticalScrollBar();
    const int top = bar->value();
    const bool atBottom = IsScrolledToBottom();
    m_list->Lines().Remove(nIndex);
    // The view scrolls by whole lines, so its value is the first line in view: a line
    // taken from above it would otherwise pull every line in view up by one.
    if (!atBottom && nIndex < top) bar->setValue(top - 1);
    return m_list->Lines().rowCount();
}

void CListBox::ResetContent() { m_list->Lines().Clear(); }

void CListBox::AppendKeeping(const LineRing& lines, int maxLines) {
    // Only the last `maxLines` of the lines can stay.
    const std::size_t count = lines.Size();
    const std::size_t first = count > static_cast<std::size_t>(maxLines) ? count - static_cast<std::size_t>(maxLines) : 0;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(count - first));
    for (std::size_t i = first; i < count; ++i) texts.append(QString::fromStdString(lines[i]));
    // Every line there is would be pushed out: as emptying the log and adding them.
    if (texts.size() == maxLines) {
        m_list->ReplaceLines(texts);
        return;
    }
    // A full log at its bottom keeps its rows: the lines move up through them.
    if (GetCount() == maxLines && m_list->ShiftLines(texts)) return;
    for (QString& text : texts) {
        m_list->Lines().Insert(m_list->Lines().rowCount(), std::move(text));
        if (GetCount() > maxLines) DeleteString(0);
    }
}

bool CListBox::IsScrolledToBottom() const {
    const QScrollBar* bar = m_list->verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void CListBox::ScrollToBottom() { m_list->scrollToBottom(); }
