// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The NTP endpoint: the one UDP socket on port 123 that queries servers, answers
/// clients and symmetric-active peers, and reports every NTP message it hears.

#include <string>
#include <thread>
#include <vector>

#include "endpoint/Engine.h"
#include "endpoint/EndpointOptions.h"
#include "endpoint/GivenServers.h"
#include "endpoint/Lines.h"
#include "endpoint/OwnAddress.h"
#include "endpoint/ReportQueue.h"
#include "endpoint/ReportStage.h"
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
    /// Asks the engine for one client request to port 123 of `server`, a host name or a
    /// dotted IPv4 address; it reads the clock just before sending. A name is resolved on a
    /// worker first; when it does not resolve, or takes longer than the run's patience,
    /// "Couldn't determine address" is shown. False when there is no socket to send from.
    bool Query(const char* server) override;
    /// The same for server `index` of the current run: an answer that matches the request
    /// is reported with the run's number, the index and the server as named by NameServers.
    bool Query(const std::string& server, int index);

    /// Starts a run of requests one `delayMs` apart: names resolved before and the
    /// requests of earlier runs are forgotten, and a request waits for its server's name one
    /// delay, at least kMinQueryPatienceMs. The run's number.
    unsigned BeginRun(UINT delayMs);
    /// Names the servers of run `run` as the user gave them, by index; before their
    /// requests go out.
    void NameServers(unsigned run, std::vector<std::string> given) { m_given.Name(run, std::move(given)); }
    /// Drops the requests still waiting for their server's name.
    void StopRun();
    /// The NTS settings of the runs begun from now on.
    void UseNts(const NtsSettings& settings) { m_engine.PostNts(settings); }
    /// Whether NTS key exchanges are under way, or the NTP server names they gave awaited;
    /// from any thread.
    bool NtsBusy() const { return m_engine.NtsBusy() > 0; }
    /// `sink` (not owned) is told everything the report tells the main sink but the set-up
    /// lines, after it. Before Init.
    void AddSink(dInterface* sink) { m_report.AddSink(sink); }
    /// Stops the engine, reports what it had handed on, and stops the report. Nothing is
    /// received or reported afterwards.
    void Shutdown();

    /// The resolver the endpoint looks names up with.
    Resolver& NameResolver() const { return *m_options.resolver; }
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
    OwnAddress m_own;
    GivenServers m_given;
    ReportQueue m_queue;
    ReportStage m_report;
    Engine m_engine;
    std::thread m_engineThread;
    std::thread m_reportThread;
};
