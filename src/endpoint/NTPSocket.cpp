// SPDX-License-Identifier: GPL-3.0-or-later
#include "NTPSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "endpoint/Lines.h"

namespace {

constexpr const char* kNTPMulticastGroup = "224.0.1.1";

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
      m_own(*options.resolver, options.probeAddress, options.nameWait, options.localAddress),
      m_queue(options.reportQueueCapacity),
      m_report(m_queue, *options.resolver, options.nameCacheCapacity, options.nameWait),
      m_engine(*this, m_options, m_own, m_queue) {
    m_strName = "NTP Server";
}

CNTPSocket::~CNTPSocket() { Shutdown(); }

bool CNTPSocket::Init(dInterface* pSink) {
    CServer::m_pSink = pSink;
    const bool started = Start() != FALSE;
    if (m_hSocket == INVALID_SOCKET) return started;
    m_report.AddSink(pSink, true);
    if (m_own.Current() == 0) m_own.Find();
    if (m_options.threads) {
        m_engineThread = std::thread([this] {
            while (m_engine.RunOnce(-1)) {
            }
        });
        m_reportThread = std::thread([this] { m_report.Run(); });
    }
    return started;
}

void CNTPSocket::Shutdown() {
    m_engine.Stop();
    if (m_engineThread.joinable()) m_engineThread.join();
    m_report.Stop();
    if (m_reportThread.joinable()) m_reportThread.join();
}

void CNTPSocket::RunOnce(int timeoutMs) {
    m_engine.RunOnce(timeoutMs);
    while (m_report.Drain()) {
    }
}

void CNTPSocket::OnReceive(int) { m_engine.Receive(); }

bool CNTPSocket::Query(const char* server) {
    if (m_hSocket == INVALID_SOCKET) return false;
    m_engine.PostQuery(server);
    return true;
}

void CNTPSocket::BeginRun(UINT delayMs) { m_engine.PostBeginRun(delayMs); }

void CNTPSocket::StopRun() { m_engine.PostStopRun(); }

BOOL CNTPSocket::Start() {
    if (!Socket(SOCK_DGRAM, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE, 0, PF_INET)) {
        ReportSystemError("cannot create the UDP socket");
        return FALSE;
    }

    if (m_options.arrivalStamps) EnableArrivalStamps(m_hSocket);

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
