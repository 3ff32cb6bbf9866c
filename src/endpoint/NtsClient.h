// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The NTS side of a run, on the engine's thread: a key exchange per server, run on a thread
/// of its own, the session it gives, the requests that wait for it, and the check of the
/// answers. Nothing here waits.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "endpoint/NtsReports.h"
#include "endpoint/RequestSender.h"
#include "names/HostLookups.h"
#include "nts/KeyExchange.h"
#include "nts/NtsSession.h"
#include "platform/NetAddress.h"
#include "platform/WorkerResults.h"

class Resolver;

class NtsClient {
public:
    NtsClient(RequestSender& sender, Resolver& resolver, ResolverPool& pool);

    /// The settings the next run goes with.
    void Configure(const NtsSettings& settings) { m_next = settings; }
    /// A run starts: the sessions of earlier runs are forgotten, and NTS is on when the
    /// settings say so.
    void Begin();
    /// The run ends: requests waiting for an exchange are dropped.
    void Stop();
    bool On() const { return m_settings.on; }

    /// A request to `server` (a name or an address: the key exchange server) for server
    /// `index` of the run. It leaves now when the server's session has a cookie; otherwise
    /// it waits for a key exchange, which starts unless one is under way.
    void Query(const std::string& server, int index);

    /// Readable when a key exchange has ended; then call OnExchanged.
    int ExchangesFd() const { return m_exchanges->WakeFd(); }
    /// Readable when the name of an NTP server has been looked up; then call OnNamesResolved.
    int NamesFd() const { return m_names.WakeFd(); }
    /// Takes the exchanges that ended: their reports, and the requests they let go.
    std::vector<std::shared_ptr<const NtsExchangeReport>> OnExchanged(const timespec& now);
    void OnNamesResolved();

    /// Checks `size` bytes of an answer to the request of server `index` with `state`, and
    /// keeps the cookies it brings when they are for the server's current session.
    std::shared_ptr<const NtsAnswerReport> Accept(const std::uint8_t* data, std::size_t size,
                                                  const NtsRequestState& state, int index);

    /// The requests given up since the last call.
    std::vector<RequestSender::Failure> TakeFailures() { return std::move(m_failed); }
    /// Key exchanges under way and NTP server names awaited; from any thread.
    int Busy() const { return m_busy.load(); }

private:
    struct Server {
        std::string host;  ///< the key exchange server, as given
        /// Its port: the one the server's text names, otherwise the settings' (--nts-port).
        unsigned short port = 0;
        std::unique_ptr<NtsSession> session;
        NetAddress ntpAddress;  ///< where the session's requests go, once known
        bool addressKnown = false;
        bool exchanging = false;
        bool resolving = false;
        int tag = 0;      ///< of the exchange under way
        int waiting = 0;  ///< requests waiting for an exchange or the NTP server's address
    };

    void StartExchange(Server& server);
    /// Sends the requests that wait for `server`, starting a new exchange when its cookies run out.
    void SendWaiting(Server& server, int index);
    void GiveUpWaiting(Server& server, int index);

    RequestSender& m_sender;
    Resolver& m_resolver;
    NtsSettings m_next;
    NtsSettings m_settings;
    std::map<int, Server> m_servers;  ///< by index in the run
    std::shared_ptr<WorkerResults<KeOutcome>> m_exchanges = std::make_shared<WorkerResults<KeOutcome>>();
    int m_nextTag = 1;  ///< of the next exchange, so an outcome finds the server that waits for it
    ResolverPool::Share m_share;
    HostLookups m_names;
    std::vector<RequestSender::Failure> m_failed;
    std::atomic<int> m_busy{0};
};
