// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Wrappers over a dialog's combo box and list box, bound to their widgets by the first
/// data exchange.

#include <string>

class LineRing;
class LogView;
class QComboBox;

/// Returned by the searches when nothing matches.
constexpr int CB_ERR = -1;

/// An editable combo box whose list is kept in alphabetical order, ignoring case.
class CComboBox {
public:
    void Attach(QComboBox* combo) { m_combo = combo; }
    bool IsAttached() const { return m_combo != nullptr; }

    /// The text of the edit field.
    std::string GetWindowText() const;
    /// Replaces the text of the edit field; the list stays as it is.
    void SetWindowText(const std::string& text);
    /// Index of the item equal to `text` ignoring case, searching the whole list; CB_ERR if none.
    int FindStringExact(const std::string& text) const;
    /// Inserts `text` in its sorted place; its index.
    int AddString(const std::string& text);

private:
    QComboBox* m_combo = nullptr;
};

/// A list box whose lines stay in the order they were placed.
class CListBox {
public:
    void Attach(LogView* list) { m_list = list; }
    bool IsAttached() const { return m_list != nullptr; }

    /// Places `line` at `nIndex`, or at the end when `nIndex` is -1; its index.
    int InsertString(int nIndex, const std::string& line);
    int GetCount() const;
    /// Deletes line `nIndex`; lines that were in view stay in view unless the view is at
    /// its bottom. The number of lines left.
    int DeleteString(int nIndex);
    void ResetContent();
    /// As InsertString(-1, line) for each of `lines`, each followed by DeleteString(0)
    /// while more than `maxLines` are held.
    void AppendKeeping(const LineRing& lines, int maxLines);

    /// True when the last line is in view (also when everything fits).
    bool IsScrolledToBottom() const;
    void ScrollToBottom();

private:
    LogView* m_list = nullptr;
};
