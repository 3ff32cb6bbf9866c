// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckRun.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/CheckStatus.h"
#include "cli/LateAnswers.h"
#include "cli/StopSignals.h"
#include "endpoint/NTPSocket.h"
#include "names/HostLookups.h"
#include "platform/HostPort.h"
#include "platform/SocketInit.h"
#include "platform/TimerPeriod.h"
#include "run/QueryRun.h"
#include "run/RunSettings.h"
#include "run/ServerItems.h"
#include "run/ServerTallies.h"

namespace {

/// How often the check looks whether every request has been answered, once the last is out.
constexpr int kAnsweredPollMs = 10;

/// The host of a server's text, when it is a name rather than an address.
std::optional<std::string> NameOf(const std::string& given) {
    HostPort server;
    std::string refused;
    NetAddress literal;
    if (!SplitHostPort(given, server, refused) || NetAddress::Parse(server.host, literal)) return std::nullopt;
    return server.host;
}

/// The endpoint's main sink for the life of a check. The report calls it on its own
/// thread; the run's timers work on this one.
class CheckRun : public dInterface {
public:
    CheckRun(const RunSettings& settings, const CheckOptions& options, dInterface* record)
        : m_settings(settings),
          m_options(options),
          m_stopSignals([this] { Finish(); }),
          m_endpoint(ReportingAlsoTo(record)),
          m_run(m_endpoint),
          m_names(m_endpoint.NameResolver(), m_endpoint.RunNames()) {
        m_requestTimer.callOnTimeout([this] { OnTick(); });
        m_lateAnswersTimer.setSingleShot(true);
        m_lateAnswersTimer.setTimerType(Qt::PreciseTimer);
        m_lateAnswersTimer.callOnTimeout([this] { Finish(); });
        m_answeredTimer.setInterval(kAnsweredPollMs);
        m_answeredTimer.callOnTimeout([this] { FinishWhenAllAnswered(); });
    }

    ~CheckRun() { m_endpoint.Shutdown(); }

    void Start() {
        m_endpoint.SetFine(m_settings.fine);
        m_endpoint.Init(this);
        // The names are looked up beside the run's own lookups, so that a server without
        // an answer can be said not to resolve.
        for (const std::string& item : ServerItems(m_settings.server))
            if (const auto name = NameOf(item)) m_names.Start(*name);
        m_run.Start(m_settings.server, m_settings.allAddresses, m_settings.repeat, m_settings.delay);
        m_requestTimer.start(TimerPeriodMs(m_settings.delay));
    }

    /// Set-up lines and "Couldn't determine address" are not the check's output; the verdict
    /// says what they meant.
    void ShowText(std::string) override {}

    void MessageReceived(const ReportedMessage& message) override {
        if (!m_run.Figures().Count(message.request.run, message.request.server, message.figures)) return;
        const auto server = static_cast<std::size_t>(message.request.server);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_lastAnswers.size() <= server) m_lastAnswers.resize(server + 1);
        m_lastAnswers[server] = message.header;
    }

    void NotReported(const LeftOut&) override {}

private:
    void OnTick() {
        m_run.Tick();
        if (m_run.Remaining() != 0) return;
        m_requestTimer.stop();
        m_lateAnswersTimer.start(LateAnswersWaitMs(m_settings.delay));
        // The answers come on the report's thread; this one looks for them, so that nothing
        // is posted across threads per answer.
        m_answeredTimer.start();
        FinishWhenAllAnswered();
    }

    /// Once the last request is out, a check whose servers have all answered all of theirs
    /// has nothing left to wait for.
    void FinishWhenAllAnswered() {
        if (m_run.Servers().empty()) return;
        const bool allAnswered = m_run.Figures().Read([this](const RunTally&, const ServerTallies& figures) {
            for (std::size_t server = 0; server < m_run.Servers().size(); ++server)
                if (figures.Of(server).Answers() < m_run.Ticks()) return false;
            return true;
        });
        if (allAnswered) Finish();
    }

    /// Whether each name the check looked up resolved, for those whose lookup is over.
    std::map<std::string, bool> Resolved() {
        std::map<std::string, bool> resolved;
        for (const HostLookups::Result& result : m_names.Collect()) resolved[result.name] = result.found;
        return resolved;
    }

    void Finish() {
        if (m_finished) return;
        m_finished = true;
        m_requestTimer.stop();
        m_lateAnswersTimer.stop();
        m_answeredTimer.stop();
        m_run.Stop();
        m_endpoint.Shutdown();
        const std::map<std::string, bool> resolved = Resolved();
        std::vector<ServerObservation> observations;
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::vector<RunServer>& servers = m_run.Servers();
        for (std::size_t index = 0; index < servers.size(); ++index) {
            ServerObservation server;
            server.label = servers[index].label;
            server.sent = m_run.Ticks();
            m_run.Figures().Read([&server, index](const RunTally&, const ServerTallies& figures) {
                server.answers = figures.Of(index).Answers();
                server.offset = figures.MedianOffset(index);
            });
            if (index < m_lastAnswers.size()) server.lastAnswer = m_lastAnswers[index];
            if (const auto name = NameOf(servers[index].query)) {
                const auto found = resolved.find(*name);
                server.unresolved = server.answers == 0 && found != resolved.end() && !found->second;
            }
            observations.push_back(server);
        }
        CheckResult result;
        if (observations.empty()) {
            result.state = m_options.unknownIfNoAnswer ? CheckState::Unknown : CheckState::Critical;
            result.output = std::string("NTP ") + (result.state == CheckState::Unknown ? "UNKNOWN" : "CRITICAL") +
                            ": the check ended before a request was sent|offset=U;;;\n";
        } else {
            result = CheckOutput(observations, m_options);
        }
        std::fputs(result.output.c_str(), stdout);
        std::fflush(stdout);
        QCoreApplication::exit(static_cast<int>(result.state));
    }

    RunSettings m_settings;
    CheckOptions m_options;
    std::mutex m_mutex;
    std::vector<std::optional<NTPPacket>> m_lastAnswers;  ///< guarded by m_mutex
    QTimer m_requestTimer;
    QTimer m_lateAnswersTimer;
    QTimer m_answeredTimer;
    StopSignals m_stopSignals;
    bool m_finished = false;
    CNTPSocket m_endpoint;
    QueryRun m_run;
    HostLookups m_names;
};

}  // namespace

int RunCheck(const RunSettings& settings, const CheckOptions& options, dInterface* record) {
    if (!AfxSocketInit()) {
        std::fputs(UnknownLine("no UDP socket can be created").c_str(), stdout);
        return static_cast<int>(CheckState::Unknown);
    }
    CheckRun run(settings, options, record);
    run.Start();
    return QCoreApplication::exec();
}
