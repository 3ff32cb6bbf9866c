// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataExchange.h"

#include <QComboBox>
#include <QLineEdit>
#include <climits>
#include <string>

#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/LogView.h"
#include "ui/MessageBox.h"

// Moves numbers between a dialog's edit boxes and its members, with m_bSaveAndValidate fixing the
// direction for the whole pass. DDX_Text registers its box through PrepareEditCtrl before it can
// fail, so Fail focuses the right one; DDV_MinMaxUInt registers nothing and must directly follow
// the DDX_Text of its field. The first failure sets m_bFailed, which turns later text and range
// calls into no-ops.
CDataExchange::CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
    : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}

QLineEdit* CDataExchange::PrepareEditCtrl(int nIDC) {
    m_pLastEdit = qobject_cast<QLineEdit*>(m_pDlgWnd->GetDlgItem(nIDC));
    return m_pLastEdit;
}

void CDataExchange::Fail() {
    m_bFailed = true;
    // With no edit box prepared, the pass still counts as failed but the focus stays where it is.
    if (m_pLastEdit == nullptr) return;
    m_pLastEdit->setFocus(Qt::OtherFocusReason);
    m_pLastEdit->selectAll();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CComboBox& rControl) {
    if (!rControl.IsAttached()) rControl.Attach(qobject_cast<QComboBox*>(pDX->m_pDlgWnd->GetDlgItem(nIDC)));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CListBox& rControl) {
    if (!rControl.IsAttached()) rControl.Attach(dynamic_cast<LogView*>(pDX->m_pDlgWnd->GetDlgItem(nIDC)));
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    if (pDX->m_bFailed) return;
    QLineEdit* edit = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        // A box that already shows the number is left alone: setting the same text again
        // would only cost a repaint.
        const QString text = QString::number(value);
        if (edit->text() != text) edit->setText(text);
        return;
    }
    if (!ParseUInt(edit->text(), value)) {
        AfxMessageBox(kParseUIntMessage);
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate) return;
    // Both bounds are allowed: with 1 and 10, the values 1 and 10 pass while 0 and 11 fail.
    if (value >= minVal && value <= maxVal) return;
    AfxMessageBox(RangeMessage(minVal, maxVal).toStdString());
    pDX->Fail();
}
