// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoralithDlg.h"

#include <QMenu>
#include <algorithm>
#include <climits>

#include "endpoint/Lines.h"
#include "run/ServerItems.h"
#include "ui/AboutDlg.h"
#include "ui/DataExchange.h"
#include "ui/GraphWindow.h"
#include "ui/MessageBox.h"
#include "ui/Resource.h"
#include "ui/Resources.h"
#include "ui/Templates.h"

namespace {

constexpr UINT_PTR kQueryTimer = 0;
/// System commands keep their four low bits for the system's own use.
constexpr UINT kSysCommandMask = 0xFFF0;

}  // namespace

CHoralithDlg::CHoralithDlg(QWidget* pParent, const EndpointOptions& options, MonotonicClock& monotonicClock)
    : CDialog(MainDialogTemplate(), pParent),
      m_monotonicClock(monotonicClock),
      m_plot(monotonicClock),
      m_mailbox(kMaxLogLines, kMailboxAnswers),
      m_NTPSocket(options),
      m_run(m_NTPSocket),
      m_nStartTime(0),
      m_hIcon(LoadIcon(IDR_MAINFRAME)),
      m_refreshNotifier(m_refreshWake.Fd(), QSocketNotifier::Read) {
    connect(&m_refreshNotifier, &QSocketNotifier::activated, this, [this] {
        m_refreshWake.Drain();
        ScheduleRefresh();
    });
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { RefreshScreen(true); });
}

// The report's thread calls this dialog until the endpoint has stopped.
CHoralithDlg::~CHoralithDlg() { m_NTPSocket.Shutdown(); }

void CHoralithDlg::Prefill(const RunSettings& settings) {
    m_nRepeat = settings.repeat;
    m_nDelay = settings.delay;
    m_allAddresses = settings.allAddresses;
    m_fine = settings.fine;
    m_NTPSocket.SetFine(m_fine);
    m_nts = settings.nts;
    // Binds the controls and shows the numbers; the window's opening shows them again.
    UpdateData(FALSE);
    if (!settings.server.empty()) m_ServerCombo.SetWindowText(settings.server);
}


void CHoralithDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SERVER, m_ServerCombo);
    DDX_Control(pDX, IDC_LOG, m_LogList);
    DDX_Text(pDX, IDC_REPEAT, m_nRepeat);
    DDV_MinMaxUInt(pDX, m_nRepeat, kMinRepeat, kMaxRepeat);
    DDX_Text(pDX, IDC_DELAY, m_nDelay);
    DDV_MinMaxUInt(pDX, m_nDelay, kMinDelay, kMaxDelay);
    // The counters are output only: their read-only boxes may lag the members until the
    // next screen refresh, so reading them back could lose counts.
    if (!pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_SENT, m_nSent);
        DDX_Text(pDX, IDC_RECEIVED, m_nReceived);
        DDX_Text(pDX, IDC_ELAPSED, m_nElapsed);
        DDX_Text(pDX, IDC_RECVPERSEC, m_nRecvPerSec);
    }
}

BOOL CHoralithDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    QAction* graph = GetSystemMenu()->addAction(tr("&Graph..."));
    connect(graph, &QAction::triggered, this, [this] { OnGraph(); });
    QAction* allAddresses = GetSystemMenu()->addAction(tr("All a&ddresses"));
    allAddresses->setCheckable(true);
    allAddresses->setChecked(m_allAddresses);
    connect(allAddresses, &QAction::toggled, this, [this](bool checked) { m_allAddresses = checked; });
    QAction* fine = GetSystemMenu()->addAction(tr("&Fine timestamps"));
    fine->setCheckable(true);
    fine->setChecked(m_fine);
    connect(fine, &QAction::toggled, this, [this](bool checked) {
        m_fine = checked;
        m_NTPSocket.SetFine(checked);
    });
    QAction* nts = GetSystemMenu()->addAction(tr("&NTS"));
    nts->setCheckable(true);
    nts->setChecked(m_nts.on);
    connect(nts, &QAction::toggled, this, [this](bool checked) { m_nts.on = checked; });

    const std::string aboutMenu = LoadResourceString(IDS_ABOUTBOX);
    if (!aboutMenu.empty()) {
        QMenu* systemMenu = GetSystemMenu();
        systemMenu->addSeparator();
        QAction* about = systemMenu->addAction(QString::fromStdString(aboutMenu));
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX, 0); });
    }

    setWindowIcon(m_hIcon);

    // Until the first Query, Elapsed time counts from the opening of the window.
    m_nStartTime = m_monotonicClock.Milliseconds();
    m_NTPSocket.Init(this);
    // The endpoint's set-up lines are the first thing the log shows, at once.
    RefreshScreen();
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
    // A port no server can have: said at once, and the box is focused to mend it.
    if (const auto refused = ServerTextError(m_strServer)) {
        AfxMessageBox(*refused);
        GetDlgItem(IDC_SERVER)->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_ServerCombo.FindStringExact(m_strServer) == CB_ERR) m_ServerCombo.AddString(m_strServer);
    m_nStartTime = m_monotonicClock.Milliseconds();
    m_NTPSocket.UseNts(m_nts);
    m_run.Start(m_strServer, m_allAddresses, m_nRepeat, m_nDelay);
    SetTimer(kQueryTimer, m_nDelay);
    m_plot.Start();
}

void CHoralithDlg::OnTimer(UINT_PTR) {
    if (const auto sent = m_run.Tick()) {
        m_nRepeat = m_run.Remaining();
        m_nSent = static_cast<UINT>(m_nSent + *sent);
        if (*sent != 0) PlotTick();
    } else {
        KillTimer(kQueryTimer);
        m_nRepeat = 1;
    }
    UpdateData(FALSE);
    m_countersPending = false;
}

void CHoralithDlg::PlotTick() {
    // The servers are fixed by the run's first tick that sends.
    if (m_run.Ticks() == 1) {
        std::vector<std::string> labels;
        for (const RunServer& server : m_run.Servers()) labels.push_back(server.label);
        m_plot.SetServers(labels);
    }
    m_plot.Ticked();
}

void CHoralithDlg::OnClear() {
    m_mailbox.Take(m_taken);
    m_LogList.ResetContent();
    m_plot.Clear();
    KillTimer(kQueryTimer);
    m_run.Clear();
    m_nSent = 0;
    m_nReceived = 0;
    // A run stopped after its last request would leave 0, which Query and Exit refuse.
    if (m_nRepeat == 0) m_nRepeat = 1;
    UpdateData(FALSE);
    m_countersPending = false;
}

void CHoralithDlg::OnGraph() {
    if (m_graph == nullptr) m_graph = new GraphWindow(m_plot, m_run.Figures(), this);
    m_graph->show();
    m_graph->raise();
    m_graph->activateWindow();
}

void CHoralithDlg::ShowText(std::string line) {
    if (m_mailbox.AddLine(std::move(line))) RefreshSoon();
}

void CHoralithDlg::MessageReceived(const ReportedMessage& message) {
    if (m_mailbox.AddMessage(message)) RefreshSoon();
}

void CHoralithDlg::NotReported(const LeftOut& leftOut) {
    const bool lineFirst = m_mailbox.AddLine(NotReportedLine(leftOut.datagrams));
    const bool countFirst = m_mailbox.AddCount(leftOut.messages);
    if (lineFirst || countFirst) RefreshSoon();
}

void CHoralithDlg::NotSent(const UnsentRequest& unsent) {
    const bool lineFirst = m_mailbox.AddLine(NotSentLine(unsent.to, unsent.error));
    const bool countFirst = m_mailbox.AddUnsent();
    if (lineFirst || countFirst) RefreshSoon();
}

void CHoralithDlg::RefreshSoon() {
    // An eventfd rather than a posted event: nothing is allocated per request, and requests
    // made before the dialog's thread wakes up come as one.
    m_refreshWake.Signal();
}

void CHoralithDlg::ScheduleRefresh() {
    if (m_refreshTimer.isActive()) return;
    const auto since = std::chrono::steady_clock::now() - m_lastRefresh;
    if (since >= kScreenRefresh)
        RefreshScreen();
    else
        m_refreshTimer.start(std::chrono::ceil<std::chrono::milliseconds>(kScreenRefresh - since));
}

void CHoralithDlg::RefreshScreen(bool byTimer) {
    m_refreshTimer.stop();
    const auto now = std::chrono::steady_clock::now();
    // A stream: the last refresh found something and looks again, or this one comes soon
    // after the last that found something. A lone message after a quiet spell is none, so
    // no refresh follows it just to find nothing.
    const bool stream = byTimer || now - m_lastShown < kScreenRefresh;
    m_mailbox.Take(m_taken, stream);
    const ReportMailbox::Contents& contents = m_taken;
    m_lastRefresh = now;
    if (!contents.Empty()) {
        m_lastShown = now;
        // The mailbox is watched now: what comes is not announced until the next refresh.
        if (stream) m_refreshTimer.start(kScreenRefresh);
    }
    if (!contents.lines.Empty()) {
        const bool following = m_LogList.IsScrolledToBottom();
        m_LogList.AppendKeeping(contents.lines, kMaxLogLines);
        if (following) m_LogList.ScrollToBottom();
    }
    // An answer to an earlier run is none of this one's.
    for (const ReportMailbox::Answer& answer : contents.answers)
        if (m_run.Figures().Count(answer.run, answer.server, answer.figures))
            m_plot.AddAnswer(answer.server, answer.figures);
    if (contents.unsent != 0) {
        // Requests the system refused were not sent.
        m_nSent = m_nSent - static_cast<UINT>(std::min<std::uint64_t>(contents.unsent, m_nSent));
        m_countersPending = true;
    }
    if (contents.received != 0) {
        m_nReceived = static_cast<UINT>(m_nReceived + contents.received);
        const std::int64_t seconds = (m_monotonicClock.Milliseconds() - m_nStartTime) / 1000;
        const UINT elapsed = static_cast<UINT>(std::clamp<std::int64_t>(seconds, 0, UINT_MAX));
        m_nElapsed = elapsed;
        if (elapsed != 0) m_nRecvPerSec = m_nReceived / elapsed;
        m_countersPending = true;
    }
    if (m_countersPending) {
        UpdateData(FALSE);
        m_countersPending = false;
    }
}
