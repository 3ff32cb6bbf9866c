// SPDX-License-Identifier: GPL-3.0-or-later
#include "NTPSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "endpoint/Lines.h"
#include "platform/ThreadPriority.h"

namespace {

constexpr const char* kNTPMulticastGroup = "224.0.1.1";
/// The NTP groups of IPv6: link-local and site-local.
constexpr const char* kNTPMulticastGroups6[] = {"ff02::101", "ff05::101"};
/// How much lower the report's thread runs than the engine's: a tenth of its CPU share
/// when both want one, yet enough to keep up with the engine on an idle second core.
constexpr int kReportNiceSteps = 10;

/// The running program's file, for the capability command; its name when unknown.
std::string ProgramPath() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length; 0 or -1
    // falls back to the bare name.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("horalith");
}

}  // namespace

// The engine keeps references to both sockets, m_options, m_own and m_queue, so they must outlive
// it. Its thread and the report's start only in Init.
CNTPSocket::CNTPSocket(const EndpointOptions& options)
    : CServer(*options.socketCalls),
      m_options(options),
      m_socket6(*options.socketCalls),
      m_own(*options.resolver, m_names, options.probeAddress, options.probeAddress6, options.nameWait,
            options.localAddress, options.localAddress6),
      m_queue(options.reportQueueCapacity),
      m_report(m_queue, *options.resolver, m_names, options.nameCacheCapacity, options.nameWait),
      m_engine(*this, m_socket6, m_options, m_names, m_runNames, m_own, m_queue) {
    m_strName = "NTP Server";
    for (dInterface* sink : options.sinks) m_report.AddSink(sink);
}

CNTPSocket::~CNTPSocket() { Shutdown(); }

// False does not mean that nothing runs: if SO_BROADCAST is refused, Start returns FALSE with the
// IPv4 socket open, and the sink and threads are still set up. Only a missing IPv4 socket ends
// Init early.
bool CNTPSocket::Init(dInterface* pSink) {
    // Set before Start, which already shows its port and multicast lines through this sink.
    CServer::m_pSink = pSink;
    const bool started = Start() != FALSE;
    if (m_hSocket == INVALID_SOCKET) return started;
    m_report.AddSink(pSink, true);
    // Looked up before the engine's thread exists, so that thread cannot touch m_own meanwhile.
    if (m_own.Current() == 0) m_own.Find();
    // Without threads nothing runs by itself; the owner then drives both stages through RunOnce.
    if (m_options.threads) {
        m_engineThread = std::thread([this] {
            while (m_engine.RunOnce(-1)) {
            }
        });
        // The report gives way to the engine: formatting never holds up an answer.
        m_reportThread = std::thread([this] {
            LowerThisThreadsPriority(kReportNiceSteps);
            m_report.Run();
        });
    }
    return started;
}

// The engine is joined before the report is told to stop, so its thread pushes nothing more into
// the queue by then. The joinable tests let this run twice, or without threads, as when the
// destructor follows an explicit call.
void CNTPSocket::Shutdown() {
    m_engine.Stop();
    if (m_engineThread.joinable()) m_engineThread.join();
    m_report.Stop();
    if (m_reportThread.joinable()) m_reportThread.join();
}

void CNTPSocket::RunOnce(int timeoutMs) {
    m_engine.RunOnce(timeoutMs);
    // Drained until Drain returns false, so what the engine just queued is worked off before the
    // caller goes on.
    while (m_report.Drain()) {
    }
}

void CNTPSocket::OnReceive(int) { m_engine.Receive(*this); }

bool CNTPSocket::Query(const char* server) { return Query(std::string(server), -1); }

// True means only that the order was queued. A name without an address or a refused send turns up
// later as an event in the report.
bool CNTPSocket::Query(const std::string& server, int index) {
    if (m_hSocket == INVALID_SOCKET) return false;
    m_engine.PostQuery(server, index);
    return true;
}

void CNTPSocket::StopRun() { m_engine.PostStopRun(); }

// Only a failure to create the socket or to allow broadcast returns FALSE. A refused port or
// multicast group costs a line on the sink, and an IPv6 failure leaves the result TRUE.
BOOL CNTPSocket::Start() {
    if (!Socket(SOCK_DGRAM, 0, PF_INET)) {
        ReportSystemError("cannot create the UDP socket");
        return FALSE;
    }

    if (m_options.arrivalStamps) EnableArrivalStamps(m_hSocket);
    EnableArrivalAddresses(m_hSocket, AF_INET);

    if (!Bind(m_options.port)) {
        // Saved at once, because the calls below may change errno before the cause is tested for
        // lack of privilege.
        const int cause = errno;
        ReportSystemError("cannot bind the NTP port");
        CServer::m_pSink->ShowText(kPortInUseLine);
        if (cause == EACCES || cause == EPERM) CServer::m_pSink->ShowText(kPortPermissionHint + ProgramPath());
    }

    const int on = 1;
    if (m_calls.SetSockOpt(m_hSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == SOCKET_ERROR) {
        ReportSystemError("cannot enable broadcast");
        return FALSE;
    }

    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = inet_addr(kNTPMulticastGroup);
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (m_calls.SetSockOpt(m_hSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) ==
        SOCKET_ERROR) {
        ReportSystemError("cannot join the NTP multicast group 224.0.1.1");
        CServer::m_pSink->ShowText(kNoMulticastLine);
    }

    Start6();
    return TRUE;
}

// Returns nothing, since IPv4 works without it. Both early returns leave IPv6 unused.
void CNTPSocket::Start6() {
    if (!m_socket6.Socket(SOCK_DGRAM, 0, AF_INET6)) {
        ReportSystemError("cannot create the IPv6 UDP socket");
        return;
    }
    // IPv4 stays with the IPv4 socket, exactly as without this one.
    const int on = 1;
    // Has to come before Bind: a socket that also took IPv4 would clash with the IPv4 socket on
    // the same port.
    if (m_calls.SetSockOpt(m_socket6.m_hSocket, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) == SOCKET_ERROR) {
        ReportSystemError("cannot keep the IPv6 socket to IPv6");
        m_socket6.Close();
        return;
    }
    if (m_options.arrivalStamps) EnableArrivalStamps(m_socket6.m_hSocket);
    EnableArrivalAddresses(m_socket6.m_hSocket, AF_INET6);
    if (!m_socket6.Bind(m_options.port)) {
        ReportSystemError("cannot bind the NTP port for IPv6");
        CServer::m_pSink->ShowText(kPortInUseLine6);
    }
    // A refused group does not end the loop: if ff02::101 fails, ff05::101 is still tried, and the
    // sink gets one line however many failed.
    bool joined = true;
    for (const char* group : kNTPMulticastGroups6) {
        ipv6_mreq membership{};
        inet_pton(AF_INET6, group, &membership.ipv6mr_multiaddr);
        membership.ipv6mr_interface = 0;  // the system chooses
        if (m_calls.SetSockOpt(m_socket6.m_hSocket, IPPROTO_IPV6, IPV6_JOIN_GROUP, &membership, sizeof membership) ==
            SOCKET_ERROR) {
            ReportSystemError((std::string("cannot join the NTP multicast group ") + group).c_str());
            joined = false;
        }
    }
    if (!joined) CServer::m_pSink->ShowText(kNoMulticastLine6);
}
