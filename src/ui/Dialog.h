// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A dialog window built from a template, with data exchange, one window timer and a
/// window menu of its own.

#include <QDialog>
#include <QTimer>
#include <map>

#include "platform/Types.h"
#include "ui/DialogTemplate.h"

class CDataExchange;
class QMenu;

using UINT_PTR = unsigned long;
using LPARAM = long;

/// Base of the program's dialogs. The constructor creates the controls of the template;
/// Create or DoModal initialises the window (OnInitDialog) and shows it.
class CDialog : public QDialog {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* pParent = nullptr);
    ~CDialog() override;

    /// Initialises the window and runs it modally; the value given to EndDialog.
    int DoModal();
    /// Initialises the window and shows it without a modal loop of its own.
    void Create();
    /// Ends the dialog with `nResult` as DoModal's value.
    void EndDialog(int nResult);

    /// Runs the data exchange: from the controls into the members when `bSaveAndValidate`,
    /// otherwise the other way. FALSE when a field failed (its message was shown).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    /// The control with id `nID`, or null.
    QWidget* GetDlgItem(int nID) const;
    /// The window menu the user opens with a right click on the dialog.
    QMenu* GetSystemMenu() const { return m_systemMenu; }

    /// Sets the window timer: OnTimer every `nElapse` ms, at least 10 ms, at most INT_MAX.
    /// Setting it again restarts its period. The dialog has one timer.
    void SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    void KillTimer(UINT_PTR nIDEvent);
    bool IsTimerRunning() const { return m_timer.isActive(); }

    /// A command from the window menu: SC_CLOSE closes the dialog like its close button.
    virtual void OnSysCommand(UINT nID, LPARAM lParam);

protected:
    /// Writes the members into the controls; TRUE puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    /// Moves data between controls and members; nothing in the base.
    virtual void DoDataExchange(CDataExchange* pDX);
    /// Exit/OK: ends the dialog with IDOK when the data exchange succeeds.
    virtual void OnOK();
    /// Esc and the close button: ends the dialog with IDCANCEL, without data exchange.
    virtual void OnCancel();
    /// A push button was clicked; IDOK and IDCANCEL go to OnOK and OnCancel.
    virtual void OnCommand(int nID);
    virtual void OnTimer(UINT_PTR nIDEvent);

    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void InitWindow();

    std::map<int, QWidget*> m_controls;
    QWidget* m_firstTabStop = nullptr;  ///< in template order
    QMenu* m_systemMenu;
    QTimer m_timer;
    UINT_PTR m_nIDEvent = 0;
    bool m_initialised = false;
};
