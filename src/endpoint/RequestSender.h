// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The sending of the endpoint's own client requests, each timestamped as it leaves.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <memory>

#include "endpoint/RunBook.h"
#include "endpoint/SendFailures.h"
#include "endpoint/SentRequests.h"
#include "names/HostLookups.h"
#include "nts/NtsSession.h"
#include "platform/AsyncSocket.h"
#include "platform/NetAddress.h"
#include "platform/RandomBits.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"
#include "platform/WakeFd.h"

/// Sends client requests to named servers, over IPv4 or IPv6, on port 123 or the port the
/// server text gives (SplitHostPort). An address (IPv4, IPv6 bare or in brackets), or a name
/// resolved earlier in the run (here, or by the run before it began), is sent to at once,
/// and a name that did not resolve in the run fails at once; any other name is resolved on
/// a worker and its request leaves for the first address the resolver gives when it comes,
/// or is given up after the run's patience. So a name is looked up once per run.
/// Each request carries random bits below the millisecond of its transmit timestamp (with
/// fine timestamps, below the clock's precision), so no one who has not seen it can answer
/// it, and each made for a server of the run is held
/// in the run's table until an answer matches it or its answer window is over.
/// Lives on the engine's thread: nothing here waits.
class RequestSender {
public:
    /// Sends from `socket` to IPv4 servers and from `socket6` to IPv6 ones, stamped to the
    /// nanosecond while `fine` holds, with random bits below `precision`; names are resolved
    /// through `resolver` on `runNames`, the share of the resolver's pool of the runs' names.
    RequestSender(CAsyncSocket& socket, CAsyncSocket& socket6, SystemClock& clock, Resolver& resolver,
                  ResolverPool::Share& runNames, SendFailures& failures, const std::atomic<bool>& fine,
                  std::int8_t precision);

    /// A request to `server`, for server `index` of the run (-1: none): it leaves now, or
    /// when the server's name is resolved, or becomes a failure (TakeFailures).
    void Query(const std::string& server, int index);
    /// An NTS request of `session` to `address` (its port as it stands) for server `index`,
    /// stamped now; false, sending nothing, when the session has no cookie left.
    bool SendNts(NetAddress address, int index, NtsSession& session);
    /// Starts the run `book` tells of: names resolved before, the requests of earlier runs
    /// and those still waiting for a name are forgotten, and a request waits for its name
    /// the run's patience.
    void BeginRun(std::shared_ptr<const RunBook> book);
    /// Drops the requests still waiting for their server's name; those sent can still be
    /// answered until the next run begins.
    void StopRun();

    /// Readable when server names have been resolved; then call OnNamesResolved.
    int NamesFd() const { return m_names.WakeFd(); }
    /// Readable when a waiting request's patience is over; then call OnPatienceOver.
    int PatienceFd() const { return m_patience.Fd(); }
    /// Sends the requests whose names came, and gives up those whose names did not resolve.
    void OnNamesResolved();
    /// Gives up the requests that waited too long.
    void OnPatienceOver();

    /// A request that did not leave: its server had no address, or the system refused it.
    struct Failure {
        int index;      ///< its server's index in the run; -1: none
        NetAddress to;  ///< NotSent: where it was to go; otherwise none
        int error;      ///< NotSent: the system's cause (errno); 0: no address
    };
    /// The requests that did not leave since the last call.
    std::vector<Failure> TakeFailures() { return std::move(m_failed); }

    /// The run's requests that can still be answered.
    SentRequests& Sent() { return m_sent; }
    /// The current run; none before the first.
    const std::shared_ptr<const RunBook>& Book() const { return m_book; }

private:
    struct WaitingQuery {
        std::string server;  ///< the host name being resolved
        unsigned short port;
        int index;
        std::chrono::steady_clock::time_point giveUpAt;
    };

    /// A request stamped now, with a transmit timestamp no request held carries.
    NTPBuffer NewRequest();
    /// A request stamped `now` to the whole millisecond, random below it.
    NTPBuffer MillisecondRequest(const timespec& now);
    /// A request stamped `now` to the nanosecond, random below the clock's precision.
    NTPBuffer FineRequest(const timespec& now);
    /// Sends one request to `port` of `address` for server `index`, stamped now.
    void SendRequest(NetAddress address, unsigned short port, int index);
    /// Sends `size` bytes from `data`, the request `packet` with what may follow it, to
    /// `address` for server `index`, and remembers it with its NTS state, if any.
    void Send(const NetAddress& address, int index, const NTPBuffer& packet, const std::uint8_t* data, int size,
              std::optional<NtsRequestState> nts);
    void ArmPatience();

    CAsyncSocket& m_socket;
    CAsyncSocket& m_socket6;
    SystemClock& m_clock;
    SendFailures& m_failures;
    const std::atomic<bool>& m_fine;
    /// The bits of a fine transmit fraction below the clock's precision, which carry random bits.
    const std::uint32_t m_belowPrecision;
    HostLookups m_names;
    std::deque<WaitingQuery> m_waiting;
    /// Names resolved in this run, each with its first address; none: it did not resolve.
    std::unordered_map<std::string, std::optional<NetAddress>> m_runAddresses;
    std::shared_ptr<const RunBook> m_book;
    SentRequests m_sent;
    RandomBits m_random;
    std::vector<Failure> m_failed;
    DeadlineFd m_patience;
};
