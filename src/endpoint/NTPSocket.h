// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The NTP endpoint: the UDP sockets on port 123, IPv4 and IPv6, that query servers, answer
/// clients and symmetric-active peers, and report every NTP message they hear.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "endpoint/Engine.h"
#include "endpoint/EndpointOptions.h"
#include "endpoint/Lines.h"
#include "endpoint/OwnAddress.h"
#include "endpoint/ReportQueue.h"
#include "endpoint/ReportStage.h"
#include "endpoint/RunBook.h"
#include "endpoint/Server.h"
#include "endpoint/TimeClient.h"
#include "platform/Types.h"

struct EndpointTestAccess;

/// The endpoint, wired from its parts: the socket (this object), the engine that works it
/// on a thread of its own and answers first, and the report stage that names, formats and
/// delivers on another. Its clock, resolver and socket calls come with its options; by
/// default they are the machine's.
class CNTPSocket : public CServer, public CTimeClient {
public:
    explicit CNTPSocket(const EndpointOptions& options = EndpointOptions{});
    /// Stops both threads; what the engine handed on is reported first.
    ~CNTPSocket() override;

    /// Called on the engine's thread when datagrams can be read: reads a batch, answers it,
    /// hands it on.
    void OnReceive(int nErrorCode) override;
    /// Opens the IPv4 socket: creates it, binds the port, enables broadcast, joins
    /// 224.0.1.1; then the IPv6 socket beside it. Shows a line when a bind or a join fails
    /// and goes on; FALSE when the IPv4 socket cannot be created or broadcast cannot be
    /// enabled.
    BOOL Start() override;
    /// Stores the sink in the server part, whichever interface it is called through,
    /// starts, finds the machine's own address, and sets the engine and the report going;
    /// true when Start succeeded. Set-up lines reach the sink before Init returns.
    bool Init(dInterface* pSink) override;
    /// Asks the engine for one client request to `server`, a host name or an address, with a
    /// port when it is not 123 (SplitHostPort); it reads the clock just before sending. A
    /// name is resolved on a worker first; when it does not resolve, or takes longer than
    /// the run's patience, "Couldn't determine address" is shown. False when there is no socket to send from.
    bool Query(const char* server) override;
    /// The same for server `index` of the current run: an answer that matches the request
    /// is reported with the run's number, the index and the server as its book names it.
    bool Query(const std::string& server, int index);

    /// Starts the run `book` tells of: names resolved before, the requests of earlier runs
    /// and those still waiting for their names are forgotten, and a request waits for its
    /// server's name the run's patience.
    void BeginRun(std::shared_ptr<const RunBook> book) { m_engine.PostBeginRun(std::move(book)); }
    /// Drops the requests still waiting for their server's name.
    void StopRun();
    /// From any thread: our requests, replies and arrival times to the nanosecond (`fine`)
    /// or to the whole millisecond, from the next datagram and request on.
    void SetFine(bool fine) { m_engine.SetFine(fine); }
    /// The NTS settings of the runs begun from now on.
    void UseNts(const NtsSettings& settings) { m_engine.PostNts(settings); }
    /// Whether NTS key exchanges are under way, or the NTP server names they gave awaited;
    /// from any thread.
    bool NtsBusy() const { return m_engine.NtsBusy() > 0; }
    /// Stops the engine, reports what it had handed on, and stops the report. Nothing is
    /// received or reported afterwards.
    void Shutdown();

    /// The resolver the endpoint looks names up with.
    Resolver& NameResolver() const { return *m_options.resolver; }
    /// The share of the resolver's workers that looks up the names of runs' servers: those
    /// that drive a run look them up on it as the endpoint does, so a run of names that do
    /// not resolve takes no more of the workers than one user may.
    ResolverPool::Share& RunNames() { return m_runNames; }
    /// The machine's own IPv4 address, as OwnAddress::Find gives it.
    DWORD GetLocalAddress() { return m_own.Find(); }
    /// Without threads: lets the engine wait up to `timeoutMs` for something to do and do
    /// it, then reports everything it handed on.
    void RunOnce(int timeoutMs);

private:
    friend struct EndpointTestAccess;

    /// Opens the IPv6 socket, for IPv6 only: binds the port and joins ff02::101 and
    /// ff05::101. Without IPv6 on the machine it stays closed, and only standard error says so.
    void Start6();

    EndpointOptions m_options;
    /// The IPv6 socket beside this one, the IPv4 socket.
    CAsyncSocket m_socket6;
    /// The workers of every name lookup: made before the parts that take shares of it, and
    /// gone after them.
    ResolverPool m_names;
    ResolverPool::Share m_runNames{m_names};
    OwnAddress m_own;
    ReportQueue m_queue;
    ReportStage m_report;
    Engine m_engine;
    std::thread m_engineThread;
    std::thread m_reportThread;
};
