// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The NTP endpoint: the one UDP socket on port 123 that queries servers, answers
/// clients and symmetric-active peers, and reports every NTP message it hears.

#include <netinet/in.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "endpoint/EndpointOptions.h"
#include "endpoint/Globals.h"
#include "endpoint/Lines.h"
#include "endpoint/MessageObserver.h"
#include "endpoint/Server.h"
#include "endpoint/TimeClient.h"
#include "names/HostLookups.h"
#include "names/dnscache.h"
#include "ntp/NTPPacket.h"
#include "platform/DatagramBatch.h"
#include "platform/ReplyBatch.h"
#include "platform/Types.h"
#include "platform/WakeFd.h"

class FdNotifier;
struct EndpointTestAccess;

/// Size of the receive buffer; a longer datagram is dropped whole.
constexpr int kReceiveBufferLength = 1024;
/// Datagrams read per wake-up at most; the rest wait for the next one.
constexpr std::size_t kReceiveBatch = 32;

/// The shortest time a request waits for its server's name before the tick is given up.
constexpr int kMinQueryPatienceMs = 1000;
/// After the machine's own name failed to resolve, it is not asked for again for this long.
constexpr std::chrono::seconds kOwnNameRetry{60};

/// The endpoint. Its clock, resolver, socket calls and own-address store come with its
/// options; by default they are the machine's.
class CNTPSocket : public CServer, public CTimeClient {
public:
    explicit CNTPSocket(const EndpointOptions& options = EndpointOptions{});
    ~CNTPSocket() override;

    /// Reads one datagram and handles it.
    void OnReceive(int nErrorCode) override;
    /// Opens the socket: creates it, binds the port, enables broadcast, joins 224.0.1.1.
    /// Shows a line when the bind or the join fails and goes on; FALSE when the socket
    /// cannot be created or broadcast cannot be enabled.
    BOOL Start() override;
    /// Stores the sink in the server part, whichever interface it is called through, and
    /// starts; true when Start succeeded.
    bool Init(dInterface* pSink) override;
    /// Sends one client request to port 123 of `server`. A dotted address, or a name
    /// already resolved in this run, is sent to at once: false when the send fails. Any
    /// other name is resolved on a worker and the request leaves when its address is
    /// known; "Couldn't determine address" is shown instead when the name does not
    /// resolve or takes longer than the run's patience. True while that is open.
    bool Query(const char* server) override;

    /// Starts a run of requests one `delayMs` apart: names resolved before are forgotten,
    /// and a request waits for its server's name one delay, at least kMinQueryPatienceMs.
    void BeginRun(UINT delayMs);
    /// Drops the requests still waiting for their server's name.
    void StopRun();

    /// The machine's own IPv4 address: the host name's first address, otherwise the
    /// address the system would send from towards the probe address; 0 when neither
    /// works. Waits for the host name's address at most the name wait, and asks for it at
    /// most once per kOwnNameRetry while it fails.
    DWORD GetLocalAddress();
    /// The address the system would send from towards `probeAddress`, or 0.
    static DWORD ProbeLocalAddress(const char* probeAddress);

    /// Tells `observer` (not owned) of every datagram from another host and every report,
    /// after the report's lines.
    void AddObserver(MessageObserver* observer) { m_observers.push_back(observer); }

private:
    /// Tests reach the receive path and the cache without a socket through this.
    friend struct EndpointTestAccess;

    /// Shows the seven report lines of `packet`, received from `sender`, then counts it.
    /// T4 is `arrival`, the kernel's arrival stamp, or the clock when there is none.
    void ReportMessage(DWORD sender, const NTPPacket* packet, const CNTPTime* arrival = nullptr);

    /// Everything after the read: drops own and non-NTP datagrams, dispatches by mode,
    /// reports, and queues the answer for SendReplies. `received` is the reply's receive time: the kernel's arrival
    /// stamp, also given as `arrival`, or else the clock reading taken before the read.
    void HandleDatagram(const CNTPTime& received, const unsigned char* data, int length, const sockaddr_in& from,
                        socklen_t fromLength, const CNTPTime* arrival = nullptr);

    /// A request whose server's name is being resolved.
    struct WaitingQuery {
        std::string server;
        std::chrono::steady_clock::time_point giveUpAt;
    };

    /// Sends one client request to `address` (network byte order), port 123.
    bool SendRequest(DWORD address);
    /// Sends `packet`'s header to `to`; a failure's cause goes to stderr, once until a
    /// send succeeds or fails otherwise.
    bool SendHeader(const NTPBuffer& packet, const sockaddr_in& to, socklen_t toLength, const char* what);
    /// Tells the cause of a failed send as SendHeader does; errno holds it.
    void SendFailed(const char* what);
    /// Sends the replies of the datagrams handled since the last call, all at once.
    void SendReplies();
    /// Sends the requests whose server names have resolved, and refuses those that failed.
    void OnNamesResolved();
    /// Refuses the requests that waited for their server's name too long.
    void OnQueryPatienceOver();
    /// Sets the patience timer for the request that waits longest, or stops it.
    void ArmQueryTimer();

    EndpointOptions m_options;
    dnscache m_dnscache;
    DatagramBatch m_batch{kReceiveBatch, kReceiveBufferLength};
    ReplyBatch m_replies{kReceiveBatch, kNTPHeaderLength};
    HostLookups m_serverNames;
    std::deque<WaitingQuery> m_waitingQueries;
    std::unordered_map<std::string, DWORD> m_runAddresses;  ///< names resolved in this run
    std::chrono::milliseconds m_queryPatience{kMinQueryPatienceMs};
    DeadlineFd m_queryTimer;
    std::unique_ptr<FdNotifier> m_namesNotifier;
    std::unique_ptr<FdNotifier> m_queryTimerNotifier;
    HostLookups m_ownName;
    std::string m_ownNameHost;
    std::chrono::steady_clock::time_point m_ownNameWaitUntil{};
    DWORD m_ownNameAddress = 0;  ///< what the host name resolved to, once it did
    int m_lastSendError = 0;     ///< errno of the last failed send told, 0 after a success
    std::vector<MessageObserver*> m_observers;
    std::chrono::steady_clock::time_point m_ownNameNextTry{};
};
