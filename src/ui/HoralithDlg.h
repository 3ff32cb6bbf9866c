// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The main dialog: query runs, counters and the log.

#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>

#include "endpoint/NTPSocket.h"
#include "endpoint/dInterface.h"
#include "platform/MonotonicClock.h"
#include "platform/WakeFd.h"
#include "run/QueryRun.h"
#include "run/RunSettings.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/ReportMailbox.h"
#include "ui/RunPlot.h"

class GraphWindow;

/// The log never holds more lines than this; each further line pushes the oldest out.
constexpr int kMaxLogLines = 70;
/// Answers the mailbox keeps between two refreshes: far more than the engine can take in
/// meanwhile.
constexpr std::size_t kMailboxAnswers = 1 << 17;
/// Lines and counts that arrive are put on screen together at most this often, so a
/// stream of messages costs one repaint per interval instead of one per message.
constexpr int kScreenRefreshMs = 50;
constexpr std::chrono::milliseconds kScreenRefresh{kScreenRefreshMs};

/// The program's working window and the endpoint's display sink. Query starts a run of
/// Repeat ticks of a timer with the period Delay, each sending one request to every server
/// the server box names; the log shows what the endpoint reports and four counters sum it up.
class CHoralithDlg : public CDialog, public dInterface {
public:
    /// The program uses the defaults; tests give the endpoint a port and fakes of their
    /// own in `options`, and a monotonic clock they move by hand.
    explicit CHoralithDlg(QWidget* pParent = nullptr, const EndpointOptions& options = EndpointOptions{},
                          MonotonicClock& monotonicClock = SteadyClock());
    ~CHoralithDlg() override;

    /// Puts `settings` into the server box, Repeat and Delay; before the window opens.
    void Prefill(const RunSettings& settings);
    /// `sink` is told of everything the endpoint reports; not owned. Before the window opens.

    /// From the report's thread: a line, a message's lines and its count, or a count of
    /// messages left out; each is on screen within kScreenRefreshMs.
    void ShowText(std::string line) override;
    void MessageReceived(const ReportedMessage& message) override;
    void NotReported(const LeftOut& leftOut) override;
    void NotSent(const UnsentRequest& unsent) override;

    /// The about command (16 to 31) opens the about box; others go to the dialog.
    void OnSysCommand(UINT nID, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCommand(int nID) override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    void OnQuery();
    void OnClear();
    /// Opens the graph of the current run, or brings it to the front.
    void OnGraph();
    /// Tells the graph's points of a tick that sent, and of the run's servers at the first.
    void PlotTick();
    /// Puts the log lines and counts that arrived since the last refresh on screen. While
    /// they keep coming (`byTimer`: the last refresh found some and set the timer), the
    /// refresh comes again by itself after an interval and the report need not say so.
    void RefreshScreen(bool byTimer = false);
    /// The report says it left something: on screen at once when the last refresh was at
    /// least an interval ago, otherwise once the interval is over.
    void ScheduleRefresh();
    /// Has the refresh scheduled on the dialog's thread; from any thread.
    void RefreshSoon();

    MonotonicClock& m_monotonicClock;
    /// The current run's answers; before the endpoint, which reports to it.
    RunPlot m_plot;
    /// What the report left since the last refresh; before the endpoint, which fills it.
    ReportMailbox m_mailbox;
    /// What the last refresh took from the mailbox; its room goes back and forth with the mailbox's.
    ReportMailbox::Contents m_taken;
    CNTPSocket m_NTPSocket;
    QueryRun m_run;
    std::string m_strServer;  ///< the server text taken by the last Query
    bool m_allAddresses = false;  ///< the window menu's "All addresses": a name stands for each of its addresses
    bool m_fine = false;  ///< the window menu's "Fine timestamps": to the nanosecond, not the millisecond
    NtsSettings m_nts;  ///< the window menu's "NTS", with the command line's trusted certificates and port
    CComboBox m_ServerCombo;
    CListBox m_LogList;
    UINT m_nRepeat = 1;  ///< requests still to send in this run
    UINT m_nDelay = 0;   ///< timer period, ms
    UINT m_nSent = 0;
    UINT m_nReceived = 0;
    UINT m_nElapsed = 0;  ///< whole seconds from the last Query to the last message
    UINT m_nRecvPerSec = 0;
    /// Monotonic-clock reading (ms) of the last Query; until the first, of the dialog's opening.
    std::int64_t m_nStartTime;
    QIcon m_hIcon;
    /// A message was counted since the counters were last written.
    bool m_countersPending = false;
    /// When the screen was last refreshed, and last refreshed with something new.
    std::chrono::steady_clock::time_point m_lastRefresh{};
    std::chrono::steady_clock::time_point m_lastShown{};
    /// Readable while a refresh has been asked for from the report's thread.
    WakeFd m_refreshWake;
    QSocketNotifier m_refreshNotifier;
    QTimer m_refreshTimer;
    GraphWindow* m_graph = nullptr;  ///< a child window, made when first opened
};
