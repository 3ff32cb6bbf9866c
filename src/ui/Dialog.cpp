// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/TimerPeriod.h"
#include "ui/DataExchange.h"
#include "ui/Resource.h"

// Builds a dialog's widgets from its template and routes their events to virtual handlers that
// derived dialogs override. The constructor fills the id map behind GetDlgItem and connects the
// buttons; OnInitDialog waits for InitWindow, because a virtual call made during construction
// would not reach the derived class. Button clicks pass through OnCommand, and OnOK closes the
// dialog only if UpdateData succeeds. OnOK and OnCancel both finish in EndDialog.
CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* pParent)
    : QDialog(pParent), m_systemMenu(new QMenu(this)), m_timer(this) {
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const BaseUnits units = DialogBaseUnits(font());
    std::vector<std::pair<QWidget*, int>> labels;  // label, id of the field it names
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control, units, this);
        // Controls with IDC_STATIC stay out of the map, so GetDlgItem cannot find them.
        if (control.id != IDC_STATIC) m_controls[control.id] = widget;
        if (control.labelFor != 0) labels.emplace_back(widget, control.labelFor);
        if (m_firstTabStop == nullptr && (widget->focusPolicy() & Qt::TabFocus)) m_firstTabStop = widget;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // Copied for the lambda, since a click arrives long after this loop and its template
            // reference are gone.
            const int id = control.id;
            connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        }
    }
    // A label may come before or after its field in the template.
    for (const auto& [label, id] : labels) LabelControl(label, GetDlgItem(id));
    setFixedSize(MapDialogRect(units, 0, 0, dialogTemplate.cx, dialogTemplate.cy).size());

    QAction* close = m_systemMenu->addAction(tr("&Close"));
    connect(close, &QAction::triggered, this, [this] { OnSysCommand(SC_CLOSE, 0); });

    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(m_nIDEvent); });
}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    InitWindow();
    return exec();
}

void CDialog::Create() {
    InitWindow();
    show();
}

void CDialog::InitWindow() {
    // A second Create or DoModal shows the window again without repeating OnInitDialog, so the
    // control contents are kept.
    if (m_initialised) return;
    m_initialised = true;
    if (OnInitDialog() && m_firstTabStop != nullptr) m_firstTabStop->setFocus(Qt::OtherFocusReason);
}

void CDialog::EndDialog(int nResult) {
    // Stopped first because done() hides the dialog without necessarily destroying it, and a
    // running timer would go on calling OnTimer.
    m_timer.stop();
    done(nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

QWidget* CDialog::GetDlgItem(int nID) const {
    const auto found = m_controls.find(nID);
    return found == m_controls.end() ? nullptr : found->second;
}

void CDialog::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    // Only the latest id is kept; the timeout handler passes it to OnTimer.
    m_nIDEvent = nIDEvent;
    m_timer.start(TimerPeriodMs(nElapse));
}

void CDialog::KillTimer(UINT_PTR) { m_timer.stop(); }

void CDialog::OnSysCommand(UINT nID, LPARAM) {
    if (nID == SC_CLOSE) OnCancel();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnCommand(int nID) {
    if (nID == IDOK)
        OnOK();
    else if (nID == IDCANCEL)
        OnCancel();
}

void CDialog::OnTimer(UINT_PTR) {}

// QDialog calls this for Esc and for the close button, so both reach an overridden OnCancel.
// EndDialog uses done() rather than reject(), which keeps this from calling itself.
void CDialog::reject() { OnCancel(); }

void CDialog::contextMenuEvent(QContextMenuEvent* event) { m_systemMenu->exec(event->globalPos()); }
