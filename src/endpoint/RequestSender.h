// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The sending of the endpoint's own client requests, each timestamped as it leaves.

#include <chrono>
#include <deque>
#include <string>
#include <unordered_map>

#include "endpoint/SendFailures.h"
#include "endpoint/SentRequests.h"
#include "names/HostLookups.h"
#include "platform/AsyncSocket.h"
#include "platform/NetAddress.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"
#include "platform/WakeFd.h"

/// The shortest time a request waits for its server's name before the tick is given up.
constexpr int kMinQueryPatienceMs = 1000;

/// Sends client requests to named servers, over IPv4 or IPv6, on port 123 or the port the
/// server text gives (SplitHostPort). An address (dotted IPv4, IPv6 bare or in brackets),
/// or a name resolved earlier in the run, is sent to at once; any other name is resolved on
/// a worker and its request leaves for the first address the resolver gives when it comes,
/// or is given up after the run's patience.
/// Each request made for a server of the run is remembered until an answer matches it.
/// Lives on the engine's thread: nothing here waits.
class RequestSender {
public:
    enum class Outcome {
        Sent,     ///< the request left
        NotSent,  ///< the system refused it
        Waiting,  ///< it leaves when the server's name is resolved
        NoAddress ///< the name cannot even be looked up now: "Couldn't determine address"
    };

    /// Sends from `socket` to IPv4 servers and from `socket6` to IPv6 ones.
    RequestSender(CAsyncSocket& socket, CAsyncSocket& socket6, SystemClock& clock, Resolver& resolver,
                  SendFailures& failures);

    /// A request to `server`, for server `index` of the run (-1: none).
    Outcome Query(const std::string& server, int index);
    /// Starts run `run` of requests one `delayMs` apart: names resolved before and the
    /// requests of earlier runs are forgotten, and a request waits for its name one delay,
    /// at least kMinQueryPatienceMs.
    void BeginRun(UINT delayMs, unsigned run);
    /// Drops the requests still waiting for their server's name.
    void StopRun();

    /// Readable when server names have been resolved; then call OnNamesResolved.
    int NamesFd() const { return m_names.WakeFd(); }
    /// Readable when a waiting request's patience is over; then call OnPatienceOver.
    int PatienceFd() const { return m_patience.Fd(); }
    /// Sends the requests whose names came; how many were given up because theirs did not
    /// resolve.
    int OnNamesResolved();
    /// Gives up the requests that waited too long; how many.
    int OnPatienceOver();

    /// The server index of the run's request that a server-mode message from `from` with
    /// `originate` answers; -1 when it answers none. A request is answered once.
    int Answered(const NetAddress& from, const NTPTimestamp& originate) { return m_sent.Match(from, originate); }
    /// The number of the current run.
    unsigned Run() const { return m_run; }

private:
    struct WaitingQuery {
        std::string server;  ///< the host name being resolved
        unsigned short port;
        int index;
        std::chrono::steady_clock::time_point giveUpAt;
    };

    /// Sends one request to `port` of `address` for server `index`, stamped now.
    bool SendRequest(NetAddress address, unsigned short port, int index);
    void ArmPatience();

    CAsyncSocket& m_socket;
    CAsyncSocket& m_socket6;
    SystemClock& m_clock;
    SendFailures& m_failures;
    HostLookups m_names;
    std::deque<WaitingQuery> m_waiting;
    std::unordered_map<std::string, NetAddress> m_runAddresses;  ///< names resolved in this run
    std::chrono::milliseconds m_patienceLength{kMinQueryPatienceMs};
    SentRequests m_sent;
    unsigned m_run = 0;
    DeadlineFd m_patience;
};
