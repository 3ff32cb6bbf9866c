// SPDX-License-Identifier: GPL-3.0-or-later
#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>

#include "NTPSocket.h"
#include "platform/AddressText.h"
#include "time/NTPClock.h"

namespace {

constexpr unsigned short kNTPPort = 123;

}  // namespace

bool CNTPSocket::Query(const char* server) {
    const DWORD address = inet_addr(server);
    if (address != INADDR_NONE) return SendRequest(address);
    const auto known = m_runAddresses.find(server);
    if (known != m_runAddresses.end()) return SendRequest(known->second);

    // Every worker busy with names that do not come: this one cannot even be asked for.
    if (!m_serverNames.Start(server)) {
        CServer::m_pSink->ShowText(kNoAddressLine);
        return false;
    }
    m_waitingQueries.push_back(WaitingQuery{server, std::chrono::steady_clock::now() + m_queryPatience});
    ArmQueryTimer();
    return true;
}

void CNTPSocket::BeginRun(UINT delayMs) {
    // A name is trusted for one run only; the next run asks the resolver again.
    m_runAddresses.clear();
    m_queryPatience = std::chrono::milliseconds(std::max<UINT>(delayMs, kMinQueryPatienceMs));
}

void CNTPSocket::StopRun() {
    m_waitingQueries.clear();
    ArmQueryTimer();
}

bool CNTPSocket::SendRequest(DWORD address) {
    const sockaddr_in destination = SocketAddress(address, kNTPPort);
    // The clock is read just before sending, so the request's timestamp says when it
    // leaves and not how long its name took.
    CNTPClock clock(*m_options.clock);
    return SendHeader(BuildClientRequest(clock.Now()), destination, sizeof destination, "cannot send a request");
}

bool CNTPSocket::SendHeader(const NTPBuffer& packet, const sockaddr_in& to, socklen_t toLength, const char* what) {
    if (SendTo(packet.data(), kNTPHeaderLength, reinterpret_cast<const sockaddr*>(&to), toLength, 0) ==
        kNTPHeaderLength) {
        m_lastSendError = 0;
        return true;
    }
    SendFailed(what);
    return false;
}

void CNTPSocket::SendFailed(const char* what) {
    // Without a socket nothing is sent, silently. Otherwise a cause is told once, not for
    // every datagram of a flood that fails the same way.
    if (m_hSocket != INVALID_SOCKET && errno != m_lastSendError) {
        m_lastSendError = errno;
        ReportSystemError(what);
    }
}

void CNTPSocket::OnNamesResolved() {
    for (const HostLookups::Result& result : m_serverNames.Collect()) {
        if (result.found) m_runAddresses[result.name] = result.address;
        // Requests leave in the order they were made.
        auto waiting = m_waitingQueries.begin();
        while (waiting != m_waitingQueries.end()) {
            if (waiting->server != result.name) {
                ++waiting;
                continue;
            }
            if (result.found)
                SendRequest(result.address);
            else
                CServer::m_pSink->ShowText(kNoAddressLine);
            waiting = m_waitingQueries.erase(waiting);
        }
    }
    ArmQueryTimer();
}

void CNTPSocket::OnQueryPatienceOver() {
    const auto now = std::chrono::steady_clock::now();
    auto waiting = m_waitingQueries.begin();
    while (waiting != m_waitingQueries.end()) {
        if (waiting->giveUpAt > now) {
            ++waiting;
            continue;
        }
        waiting = m_waitingQueries.erase(waiting);
        CServer::m_pSink->ShowText(kNoAddressLine);
    }
    ArmQueryTimer();
}

void CNTPSocket::ArmQueryTimer() {
    if (m_waitingQueries.empty()) {
        m_queryTimer.Cancel();
        return;
    }
    const auto first = std::min_element(
        m_waitingQueries.begin(), m_waitingQueries.end(),
        [](const WaitingQuery& a, const WaitingQuery& b) { return a.giveUpAt < b.giveUpAt; });
    m_queryTimer.Set(first->giveUpAt);
}
