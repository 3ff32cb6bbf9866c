// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What an endpoint depends on and how it is set up.

#include <chrono>
#include <cstddef>

#include "endpoint/Globals.h"
#include "names/dnscache.h"
#include "platform/Resolver.h"
#include "platform/SocketCalls.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"

/// A routable unicast address (TEST-NET-1) the local-address probe connects to; a UDP
/// connect sends nothing, it only makes the system pick the outgoing interface.
constexpr const char* kDefaultProbeAddress = "192.0.2.1";

/// The endpoint's port, its probe, its name cache, and the clock, resolver, socket calls,
/// own-address store and message counter it works with. The program uses the defaults, the machine's own
/// things; tests pass fakes and a port of their own, and the fuzz target shrinks the
/// cache to reach its eviction often. Pointers are not owned and must outlive the endpoint.
struct EndpointOptions {
    unsigned short port = 123;
    const char* probeAddress = kDefaultProbeAddress;
    /// Whether the kernel stamps arrivals; tests turn it off to see the fallback.
    bool arrivalStamps = true;
    std::size_t nameCacheCapacity = kNameCacheCapacity;
    std::chrono::milliseconds nameWait{kNameWaitMs};
    SystemClock* clock = &MachineClock();
    Resolver* resolver = &SystemResolver();
    SocketCalls* socketCalls = &SystemSocketCalls();
    /// Where the machine's own address is kept once found.
    DWORD* localAddress = &g_localAddress;
    /// The number of the next reported message.
    int* messageCount = &g_nMsgCount;
};
