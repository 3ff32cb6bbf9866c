// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "cli/LateAnswers.h"
#include "cli/NtsTally.h"
#include "cli/RunSummary.h"
#include "cli/StopSignals.h"
#include "cli/TerminalOutput.h"
#include "endpoint/Lines.h"
#include "endpoint/NTPSocket.h"
#include "platform/SocketInit.h"
#include "platform/TimerPeriod.h"
#include "record/Recorder.h"
#include "run/QueryRun.h"
#include "run/RunSettings.h"
#include "run/RunTally.h"
#include "run/ServerTallies.h"
#include "time/TimeConstants.h"

namespace {

/// The endpoint's main sink for the life of a terminal run. The report calls it on its own
/// thread; the run's timers work on this one.
class TerminalRun : public dInterface {
public:
    TerminalRun(const RunSettings& settings, Recorder* record)
        : m_settings(settings),
          m_record(record),
          m_stopSignals([this] { Finish(); }),
          m_endpoint(ReportingAlsoTo(record)),
          m_run(m_endpoint) {
        m_requestTimer.callOnTimeout([this] { OnTick(); });
        m_lateAnswersTimer.setSingleShot(true);
        // The request timer keeps the dialog's coarse timing; the wait must not end early.
        m_lateAnswersTimer.setTimerType(Qt::PreciseTimer);
        m_lateAnswersTimer.callOnTimeout([this] {
            // Requests that wait for a key exchange leave when it ends, by its time limit;
            // then their answers get a whole wait of their own.
            const bool busy = m_endpoint.NtsBusy();
            if (busy || m_waitedForNts) {
                m_waitedForNts = busy;
                m_lateAnswersTimer.start();
                return;
            }
            Finish();
        });
    }

    ~TerminalRun() { m_endpoint.Shutdown(); }

    /// Opens the endpoint, whose set-up lines come first, and starts the run when there is
    /// a server to ask.
    void Start() {
        m_elapsed.start();
        m_endpoint.SetFine(m_settings.fine);
        m_endpoint.Init(this);
        if (!m_settings.server.empty()) StartRun();
    }

    void ShowText(std::string line) override { Print(std::move(line)); }

    void MessageReceived(const ReportedMessage& message) override {
        std::string lines;
        for (const std::string& line : message.lines) lines += (lines.empty() ? "" : "\n") + line;
        Print(std::move(lines));
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_received;
        m_run.Figures().Count(message.request.run, message.request.server, message.figures);
        m_nts.Count(message);
    }

    void NtsExchanged(const NtsExchangeReport& exchange) override {
        Print(exchange.line);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nts.Count(exchange);
    }

    void NotSent(const UnsentRequest& unsent) override {
        Print(NotSentLine(unsent.to, unsent.error));
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_unsent;
        if (unsent.request.Answers()) {
            const auto server = static_cast<std::size_t>(unsent.request.server);
            if (server >= m_unsentOf.size()) m_unsentOf.resize(server + 1);
            ++m_unsentOf[server];
        }
    }

    void NotReported(const LeftOut& leftOut) override {
        Print(NotReportedLine(leftOut.datagrams));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received += leftOut.messages;
    }

    /// Whether every line went to standard output and to the record.
    bool AllWritten() const { return !m_output.Failed() && (m_record == nullptr || m_record->NotRecorded() == 0); }

private:
    void Print(std::string line) { m_output.Print(std::move(line)); }

    /// The run starts: the first request goes one Delay from now, as after Query.
    void StartRun() {
        m_endpoint.UseNts(m_settings.nts);
        m_run.Start(m_settings.server, m_settings.allAddresses, m_settings.repeat, m_settings.delay);
        m_requestTimer.start(TimerPeriodMs(m_settings.delay));
    }

    void OnTick() {
        if (const auto sent = m_run.Tick()) m_counts.sent += *sent;
        if (m_run.Remaining() != 0) return;
        m_requestTimer.stop();
        m_lateAnswersTimer.start(LateAnswersWaitMs(m_settings.delay));
    }

    /// With several servers, prints a summary line for each of `figures`; whether every one
    /// answered every request it was sent. A request the system refused counts as not sent.
    bool SummariseServers(const ServerTallies& figures) {
        const std::vector<RunServer>& servers = m_run.Servers();
        const std::vector<bool> disagreeing = figures.Disagreeing(servers.size());
        bool allAnswered = true;
        for (std::size_t server = 0; server < servers.size(); ++server) {
            const RunTally& tally = figures.Of(server);
            // A request the system refused was not sent.
            const std::size_t sent = m_run.Ticks() - (server < m_unsentOf.size() ? m_unsentOf[server] : 0);
            Print(ServerSummaryLine(servers[server].label, sent, tally, disagreeing[server]));
            if (tally.Unanswered(sent) != 0) allAnswered = false;
        }
        return allAnswered;
    }

    /// Stops the run and the endpoint, shows the summary and ends the event loop with the
    /// exit status.
    void Finish() {
        if (m_finished) return;
        m_finished = true;
        m_requestTimer.stop();
        m_lateAnswersTimer.stop();
        m_run.Stop();
        m_endpoint.Shutdown();
        m_output.ReportEnded();
        if (m_record != nullptr) m_record->End();
        m_counts.elapsedSeconds = static_cast<double>(m_elapsed.elapsed()) / kMillisecondsPerSecond;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_counts.received = m_received;
        m_counts.sent -= std::min(m_unsent, m_counts.sent);
        // With one server the whole run's line alone says it all; both count only answers,
        // the reported ones and those the report left out alike.
        const bool several = m_run.Servers().size() > 1;
        const std::string nts = m_settings.nts.on ? m_nts.SummaryPart() : std::string();
        const bool allAnswered = m_run.Figures().Read([&](const RunTally& whole, const ServerTallies& servers) {
            const bool answered = several ? SummariseServers(servers) : whole.Unanswered(m_counts.sent) == 0;
            Print(SummaryLine(m_counts, whole) + nts + NotRecordedPart(m_record ? m_record->NotRecorded() : 0));
            return answered && m_unsent == 0;
        });
        QCoreApplication::exit(allAnswered && m_nts.AllHeld() ? 0 : 1);
    }

    RunSettings m_settings;
    Recorder* m_record;
    TerminalOutput m_output;
    std::mutex m_mutex;
    std::size_t m_received = 0; ///< guarded by m_mutex
    std::size_t m_unsent = 0;   ///< requests the system refused; guarded by m_mutex
    std::vector<std::size_t> m_unsentOf;  ///< the same for each server; guarded by m_mutex
    NtsTally m_nts;             ///< guarded by m_mutex
    RunCounts m_counts;
    QTimer m_requestTimer;
    QTimer m_lateAnswersTimer;
    QElapsedTimer m_elapsed;
    StopSignals m_stopSignals;
    bool m_finished = false;
    bool m_waitedForNts = false;  ///< the wait for late answers found key exchanges under way
    CNTPSocket m_endpoint;
    QueryRun m_run;
};

}  // namespace

int RunInTerminal(const RunSettings& settings, Recorder* record) {
    if (!AfxSocketInit()) {
        std::fputs("horalith: no UDP socket can be created\n", stderr);
        return 1;
    }
    TerminalRun run(settings, record);
    run.Start();
    const int status = QCoreApplication::exec();
    return run.AllWritten() ? status : kNotWrittenExitCode;
}
