#include "HoralithDlg.h"

#include <QMenu>
#include <algorithm>
#include <climits>

#include "ui/AboutDlg.h"
#include "ui/DataExchange.h"
#include "ui/MonotonicClock.h"
#include "ui/Resource.h"
#include "ui/Resources.h"
#include "ui/Templates.h"

namespace {

constexpr UINT kMaxRepeat = 1000000000;
constexpr UINT kMaxDelay = 60000;
constexpr UINT_PTR kQueryTimer = 0;
/// System commands keep their four low bits for the system's own use.
constexpr UINT kSysCommandMask = 0xFFF0;

}  // namespace

CHoralithDlg::CHoralithDlg(QWidget* pParent, const EndpointOptions& options)
    : CDialog(MainDialogTemplate(), pParent),
      m_NTPSocket(options),
      m_nStartTime(0),
      m_hIcon(LoadIcon(IDR_MAINFRAME)) {}

CHoralithDlg::~CHoralithDlg() = default;

void CHoralithDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SERVER, m_ServerCombo);
    DDX_Control(pDX, IDC_LOG, m_LogList);
    DDX_Text(pDX, IDC_REPEAT, m_nRepeat);
    DDV_MinMaxUInt(pDX, m_nRepeat, 1, kMaxRepeat);
    DDX_Text(pDX, IDC_DELAY, m_nDelay);
    DDV_MinMaxUInt(pDX, m_nDelay, 0, kMaxDelay);
    DDX_Text(pDX, IDC_SENT, m_nSent);
    DDX_Text(pDX, IDC_RECEIVED, m_nReceived);
    DDX_Text(pDX, IDC_ELAPSED, m_nElapsed);
    DDX_Text(pDX, IDC_RECVPERSEC, m_nRecvPerSec);
}

BOOL CHoralithDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    const std::string aboutMenu = LoadResourceString(IDS_ABOUTBOX);
    if (!aboutMenu.empty()) {
        QMenu* systemMenu = GetSystemMenu();
        systemMenu->addSeparator();
        QAction* about = systemMenu->addAction(QString::fromStdString(aboutMenu));
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX, 0); });
    }

    setWindowIcon(m_hIcon);

    // Until the first Query, Elapsed time counts from the opening of the window.
    m_nStartTime = CurrentMonotonicClock().Milliseconds();
    m_NTPSocket.Init(this);
    return TRUE;
}

void CHoralithDlg::OnCommand(int nID) {
    switch (nID) {
        case IDC_QUERY:
            OnQuery();
            break;
        case IDC_CLEAR:
            OnClear();
            break;
        default:
            CDialog::OnCommand(nID);
            break;
    }
}

void CHoralithDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & kSysCommandMask) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout(this);
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CHoralithDlg::OnQuery() {
    // The validation message has been shown and the box focused; a run with the
    // rejected value would not be what the user asked for.
    if (!UpdateData(TRUE)) return;
    m_strServer = m_ServerCombo.GetWindowText();
    if (m_ServerCombo.FindStringExact(m_strServer) == CB_ERR) m_ServerCombo.AddString(m_strServer);
    m_nStartTime = CurrentMonotonicClock().Milliseconds();
    SetTimer(kQueryTimer, m_nDelay);
}

void CHoralithDlg::OnTimer(UINT_PTR) {
    if (m_nRepeat != 0) {
        --m_nRepeat;
        m_NTPSocket.Query(m_strServer.c_str());
        ++m_nSent;
    } else {
        KillTimer(kQueryTimer);
        m_nRepeat = 1;
    }
    UpdateData(FALSE);
}

void CHoralithDlg::OnClear() {
    m_LogList.ResetContent();
    KillTimer(kQueryTimer);
    m_nSent = 0;
    m_nReceived = 0;
    // A run stopped after its last request would leave 0, which Query and Exit refuse.
    if (m_nRepeat == 0) m_nRepeat = 1;
    UpdateData(FALSE);
}

void CHoralithDlg::ShowText(std::string line) {
    const bool following = m_LogList.IsScrolledToBottom();
    m_LogList.InsertString(-1, line);
    if (m_LogList.GetCount() > kMaxLogLines) m_LogList.DeleteString(0);
    if (following) m_LogList.ScrollToBottom();
}

void CHoralithDlg::MessageReceived() {
    ++m_nReceived;
    const std::int64_t seconds = (CurrentMonotonicClock().Milliseconds() - m_nStartTime) / 1000;
    const UINT elapsed = static_cast<UINT>(std::clamp<std::int64_t>(seconds, 0, UINT_MAX));
    m_nElapsed = elapsed;
    if (elapsed != 0) m_nRecvPerSec = m_nReceived / elapsed;
    UpdateData(FALSE);
}
