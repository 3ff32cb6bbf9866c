// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The machine's own IPv4 address, whose datagrams the endpoint drops.

#include <chrono>
#include <string>

#include "names/HostLookups.h"
#include "platform/Resolver.h"
#include "platform/Types.h"

/// After the machine's own name failed to resolve, it is not asked for again for this long.
constexpr std::chrono::seconds kOwnNameRetry{60};

/// The host name's first address, otherwise the address the system would send from
/// towards a probe address; 0 when neither is known. The name is looked up on a worker:
/// Find may wait for it a bounded time, Refresh never waits. Once the address is known
/// the endpoint keeps it.
class OwnAddress {
public:
    /// `start`, when not 0, is taken as the address and nothing is looked up.
    OwnAddress(Resolver& resolver, const char* probeAddress, std::chrono::milliseconds wait, DWORD start);

    /// The address as known now.
    DWORD Current() const { return m_address; }
    /// Looks for it: starts the name's lookup (at most once per kOwnNameRetry while it
    /// fails) and waits for it at most `wait` after the start, then probes if need be.
    DWORD Find();
    /// The same without waiting: takes the name if it has come, otherwise probes.
    DWORD Refresh();

    /// The address the system would send from towards `probeAddress`, or 0.
    static DWORD Probe(const char* probeAddress);

private:
    DWORD Look(bool mayWait);
    void StartLookup(std::chrono::steady_clock::time_point now);

    Resolver& m_resolver;
    const char* m_probeAddress;
    std::chrono::milliseconds m_wait;
    HostLookups m_lookup;
    std::string m_hostName;
    std::chrono::steady_clock::time_point m_waitUntil{};
    std::chrono::steady_clock::time_point m_nextTry{};
    DWORD m_nameAddress = 0;  ///< what the host name resolved to, once it did
    DWORD m_address = 0;
};
