// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Dialog data exchange: moving numbers between edit boxes and members, with the
/// validation messages the user sees when a box holds no valid value.

#include "platform/Types.h"
#include "run/RunSettings.h"

class CDialog;
class CComboBox;
class CListBox;
class QLineEdit;

/// One run of a dialog's data exchange. Once a field has failed, the later fields are
/// neither read nor written.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate);

    /// The edit box `nIDC`, remembered as the field that a failure will focus.
    QLineEdit* PrepareEditCtrl(int nIDC);
    /// Ends the exchange at the last prepared field: focuses it and selects its text.
    void Fail();

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  ///< TRUE: controls to members
    bool m_bFailed = false;

private:
    QLineEdit* m_pLastEdit = nullptr;
};

/// Binds the wrapper to control `nIDC` on the first exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CComboBox& rControl);
void DDX_Control(CDataExchange* pDX, int nIDC, CListBox& rControl);

/// Writes `value` as decimal text into edit box `nIDC`, or reads it back: a text that is
/// not one unsigned 32-bit number shows kParseUIntMessage, keeps `value` and fails.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);

/// When reading: a `value` outside [minVal, maxVal] shows kRangeUIntMessage with the
/// bounds and fails. The value has been stored already.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
