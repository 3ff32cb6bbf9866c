// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "cli/RunSummary.h"
#include "cli/StopSignals.h"
#include "endpoint/NTPSocket.h"
#include "platform/SocketInit.h"
#include "platform/TimerPeriod.h"
#include "run/RunSettings.h"
#include "run/RunTally.h"

namespace {

/// The least time a run waits after its last request for late answers.
constexpr int kLateAnswersMinimumMs = 1000;
constexpr double kMillisecondsPerSecond = 1000.0;

/// The endpoint's display sink and observer for the life of a terminal run.
class TerminalRun : public dInterface, public MessageObserver {
public:
    TerminalRun(const RunSettings& settings, MessageObserver* record)
        : m_settings(settings), m_stopSignals([this] { Finish(); }) {
        m_endpoint.AddObserver(this);
        if (record != nullptr) m_endpoint.AddObserver(record);
        m_requestTimer.callOnTimeout([this] { OnTick(); });
        m_lateAnswersTimer.setSingleShot(true);
        // The request timer keeps the dialog's coarse timing; the wait must not end early.
        m_lateAnswersTimer.setTimerType(Qt::PreciseTimer);
        m_lateAnswersTimer.callOnTimeout([this] { Finish(); });
    }

    /// Opens the endpoint, whose set-up lines come first, and starts the run when there is
    /// a server to ask.
    void Start() {
        m_elapsed.start();
        m_endpoint.Init(this);
        if (!m_settings.server.empty()) StartRun();
    }

    /// Standard output is line-buffered: each line leaves as it is complete.
    void ShowText(std::string line) override {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }

    void MessageReceived() override { ++m_counts.received; }

    void MessageReported(int, DWORD, const NTPPacket& header, const CNTPTime& t4, NameLookup&) override {
        m_tally.Count(header, t4);
    }

private:
    /// The run starts: the first request goes one Delay from now, as after Query.
    void StartRun() {
        m_remaining = m_settings.repeat;
        m_endpoint.BeginRun(m_settings.delay);
        m_requestTimer.start(TimerPeriodMs(m_settings.delay));
    }

    void OnTick() {
        --m_remaining;
        m_endpoint.Query(m_settings.server.c_str());
        ++m_counts.sent;
        if (m_remaining != 0) return;
        m_requestTimer.stop();
        m_lateAnswersTimer.start(std::max(TimerPeriodMs(m_settings.delay), kLateAnswersMinimumMs));
    }

    /// The run ends: no further request goes out.
    void StopRun() {
        m_requestTimer.stop();
        m_lateAnswersTimer.stop();
        m_endpoint.StopRun();
    }

    /// Stops the run, shows the summary and ends the event loop with the exit status.
    void Finish() {
        if (m_finished) return;
        m_finished = true;
        StopRun();
        m_counts.elapsedSeconds = static_cast<double>(m_elapsed.elapsed()) / kMillisecondsPerSecond;
        ShowText(SummaryLine(m_counts, m_tally));
        QCoreApplication::exit(Unanswered(m_counts, m_tally) == 0 ? 0 : 1);
    }

    RunSettings m_settings;
    CNTPSocket m_endpoint;
    RunTally m_tally;
    RunCounts m_counts;
    UINT m_remaining = 0;  ///< requests still to send
    QTimer m_requestTimer;
    QTimer m_lateAnswersTimer;
    QElapsedTimer m_elapsed;
    StopSignals m_stopSignals;
    bool m_finished = false;
};

}  // namespace

int RunInTerminal(const RunSettings& settings, MessageObserver* record) {
    if (!AfxSocketInit()) {
        std::fputs("horalith: no UDP socket can be created\n", stderr);
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TerminalRun run(settings, record);
    run.Start();
    return QCoreApplication::exec();
}
