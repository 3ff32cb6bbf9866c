// SPDX-License-Identifier: GPL-3.0-or-later
#include "NTPSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/AddressText.h"
#include "platform/FdNotifier.h"

DWORD g_localAddress = 0;

namespace {

constexpr const char* kNTPMulticastGroup = "224.0.1.1";
constexpr unsigned short kProbePort = 7;

/// The running program's file, for the capability command; its name when unknown.
std::string ProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("horalith");
}

}  // namespace

CNTPSocket::CNTPSocket(const EndpointOptions& options)
    : CServer(*options.socketCalls),
      m_options(options),
      m_dnscache(*options.resolver, options.nameCacheCapacity, options.nameWait),
      m_serverNames(*options.resolver),
      m_ownName(*options.resolver) {
    m_strName = "NTP Server";
}

CNTPSocket::~CNTPSocket() = default;

bool CNTPSocket::Init(dInterface* pSink) { return CServer::Init(pSink); }

BOOL CNTPSocket::Start() {
    if (!Socket(SOCK_DGRAM, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE, 0, PF_INET)) {
        ReportSystemError("cannot create the UDP socket");
        return FALSE;
    }

    if (m_options.arrivalStamps) EnableArrivalStamps(m_hSocket);
    m_namesNotifier = std::make_unique<FdNotifier>(m_serverNames.WakeFd(), [this] { OnNamesResolved(); });
    m_queryTimerNotifier = std::make_unique<FdNotifier>(m_queryTimer.Fd(), [this] { OnQueryPatienceOver(); });

    if (!Bind(m_options.port)) {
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

    return TRUE;
}

DWORD CNTPSocket::GetLocalAddress() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (!m_ownName.IsRunning(m_ownNameHost) && now >= m_ownNameNextTry) {
        std::string hostName;
        if (m_options.resolver->HostName(hostName)) {
            m_ownNameHost = hostName;
            m_ownName.Start(hostName);
        }
        m_ownNameWaitUntil = now + m_options.nameWait;
        m_ownNameNextTry = now + kOwnNameRetry;
    }
    // Only the datagram that started the lookup waits for it; later ones take what has come.
    if (m_ownName.IsRunning(m_ownNameHost)) {
        for (const HostLookups::Result& result : m_ownName.Wait(m_ownNameWaitUntil))
            if (result.found) m_ownNameAddress = result.address;
    }
    if (m_ownNameAddress != 0) return m_ownNameAddress;
    return ProbeLocalAddress(m_options.probeAddress);
}

DWORD CNTPSocket::ProbeLocalAddress(const char* probeAddress) {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe == INVALID_SOCKET) return 0;
    const sockaddr_in destination = SocketAddress(probeAddress, kProbePort);
    DWORD address = 0;
    if (connect(probe, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) == 0) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0) address = local.sin_addr.s_addr;
    }
    close(probe);
    return address;
}
