// SPDX-License-Identifier: GPL-3.0-or-later
#include "OwnAddress.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned short kProbePort = 7;

}  // namespace

OwnAddress::OwnAddress(Resolver& resolver, ResolverPool& pool, const char* probe, const char* probe6,
                       std::chrono::milliseconds wait, DWORD start, const NetAddress& start6)
    : m_resolver(resolver),
      m_probe(probe),
      m_probe6(probe6),
      m_wait(wait),
      m_share(pool),
      m_lookup(resolver, m_share),
      m_address(start),
      m_address6(start6) {
    if (start != 0) m_name4 = NetAddress::V4(start);
    if (start6.IsV6()) m_name6 = start6;
}

bool OwnAddress::IsOwn(const NetAddress& sender) const {
    if (sender.IsV4()) return m_address != 0 && sender.V4Address() == m_address;
    return m_address6.IsV6() && sender.SameHost(m_address6);
}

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
    const bool named = m_name4.IsV4() || m_name6.IsV6();
    if (!named && !m_lookup.IsRunning(m_hostName) && now >= m_nextTry) StartLookup(now);
    if (m_lookup.IsRunning(m_hostName)) {
        // Only the call that started the lookup waits for it; later ones take what has come.
        const auto results = mayWait ? m_lookup.Wait(m_waitUntil) : m_lookup.Collect();
        for (const HostLookups::Result& result : results) {
            for (const NetAddress& address : result.addresses) {
                if (address.IsV4() && !m_name4.IsV4()) m_name4 = address;
                if (address.IsV6() && !m_name6.IsV6()) m_name6 = address;
            }
        }
    }
    if (m_address == 0) m_address = m_name4.IsV4() ? m_name4.V4Address() : Probe(m_probe).V4Address();
    // A machine without IPv6 has no address to find: its probe is tried at most once per
    // kOwnNameRetry, not for every batch.
    if (!m_address6.IsV6() && (m_name6.IsV6() || now >= m_nextProbe6)) {
        m_address6 = m_name6.IsV6() ? m_name6 : Probe(m_probe6);
        m_nextProbe6 = now + kOwnNameRetry;
    }
    return m_address;
}

NetAddress OwnAddress::Probe(const char* probe) {
    NetAddress destination;
    if (probe == nullptr || !NetAddress::Parse(probe, destination)) return NetAddress();
    destination.SetPort(kProbePort);
    const int fd = socket(destination.Family(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return NetAddress();
    NetAddress local;
    if (connect(fd, destination.Sockaddr(), destination.Length()) == 0) {
        sockaddr_in6 room{};
        socklen_t length = sizeof room;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&room), &length) == 0)
            NetAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&room), length, local);
    }
    close(fd);
    local.SetPort(0);
    return local;
}
