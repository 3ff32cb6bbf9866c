// SPDX-License-Identifier: GPL-3.0-or-later
#include "OwnAddress.h"

#include <sys/socket.h>
#include <unistd.h>

#include "platform/AddressText.h"

namespace {

constexpr unsigned short kProbePort = 7;

}  // namespace

OwnAddress::OwnAddress(Resolver& resolver, const char* probeAddress, std::chrono::milliseconds wait, DWORD start)
    : m_resolver(resolver),
      m_probeAddress(probeAddress),
      m_wait(wait),
      m_lookup(resolver),
      m_nameAddress(start),
      m_address(start) {}

DWORD OwnAddress::Find() { return Look(true); }

DWORD OwnAddress::Refresh() { return Look(false); }

void OwnAddress::StartLookup(std::chrono::steady_clock::time_point now) {
    std::string hostName;
    if (m_resolver.HostName(hostName)) {
        m_hostName = hostName;
        m_lookup.Start(hostName);
    }
    m_waitUntil = now + m_wait;
    m_nextTry = now + kOwnNameRetry;
}

DWORD OwnAddress::Look(bool mayWait) {
    const auto now = std::chrono::steady_clock::now();
    if (m_nameAddress == 0 && !m_lookup.IsRunning(m_hostName) && now >= m_nextTry) StartLookup(now);
    if (m_lookup.IsRunning(m_hostName)) {
        // Only the call that started the lookup waits for it; later ones take what has come.
        const auto results = mayWait ? m_lookup.Wait(m_waitUntil) : m_lookup.Collect();
        for (const HostLookups::Result& result : results)
            if (result.found) m_nameAddress = result.address;
    }
    m_address = m_nameAddress != 0 ? m_nameAddress : Probe(m_probeAddress);
    return m_address;
}

DWORD OwnAddress::Probe(const char* probeAddress) {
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
