// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The machine's own IPv4 and IPv6 addresses, whose datagrams the endpoint drops.

#include <chrono>
#include <string>

#include "names/HostLookups.h"
#include "platform/NetAddress.h"
#include "platform/Resolver.h"
#include "platform/Types.h"

/// After the machine's own name failed to resolve, it is not asked for again for this long.
constexpr std::chrono::seconds kOwnNameRetry{60};

/// For each family the host name's first address, otherwise the address the system would
/// send from towards a probe address of that family; none when neither is known. The name
/// is looked up on a worker: Find may wait for it a bounded time, Refresh never waits.
/// Once an address is known the endpoint keeps it.
class OwnAddress {
public:
    /// `start` and `start6`, when set, are taken as the addresses of their families and
    /// nothing is looked up for them. The name is looked up through `resolver` on a share of `pool`.
    OwnAddress(Resolver& resolver, ResolverPool& pool, const char* probe, const char* probe6,
               std::chrono::milliseconds wait, DWORD start, const NetAddress& start6);

    /// The IPv4 address as known now; 0 while unknown.
    DWORD Current() const { return m_address; }
    /// Whether both families' addresses are known.
    bool Known() const { return m_address != 0 && m_address6.IsV6(); }
    /// Whether `sender` is one of the machine's own addresses as known now.
    bool IsOwn(const NetAddress& sender) const;

    /// Looks for them: starts the name's lookup (at most once per kOwnNameRetry while it
    /// fails) and waits for it at most `wait` after the start, then probes if need be.
    /// The IPv4 address.
    DWORD Find();
    /// The same without waiting: takes the name if it has come, otherwise probes.
    DWORD Refresh();

    /// The address the system would send from towards `probe`, of its family; none when
    /// there is no route.
    static NetAddress Probe(const char* probe);

private:
    DWORD Look(bool mayWait);
    void StartLookup(std::chrono::steady_clock::time_point now);

    Resolver& m_resolver;
    const char* m_probe;
    const char* m_probe6;
    std::chrono::milliseconds m_wait;
    ResolverPool::Share m_share;
    HostLookups m_lookup;
    std::string m_hostName;
    std::chrono::steady_clock::time_point m_waitUntil{};
    std::chrono::steady_clock::time_point m_nextTry{};
    std::chrono::steady_clock::time_point m_nextProbe6{};  ///< the IPv6 probe's next try
    NetAddress m_name4;  ///< the host name's first IPv4 address, once it resolved
    NetAddress m_name6;  ///< and its first IPv6 address
    DWORD m_address = 0;
    NetAddress m_address6;
};
