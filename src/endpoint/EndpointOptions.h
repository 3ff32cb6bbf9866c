// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What an endpoint depends on and how it is set up.

#include <chrono>
#include <cstddef>
#include <vector>

#include "names/dnscache.h"
#include "platform/NetAddress.h"
#include "platform/Resolver.h"
#include "platform/SocketCalls.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"

class dInterface;

/// A routable unicast address (TEST-NET-1) the local-address probe connects to; a UDP
/// connect sends nothing, it only makes the system pick the outgoing interface.
constexpr const char* kDefaultProbeAddress = "192.0.2.1";
/// The same for IPv6 (the documentation prefix).
constexpr const char* kDefaultProbeAddress6 = "2001:db8::1";
/// Events the engine can hand the report stage before it has to leave some out.
constexpr std::size_t kReportQueueCapacity = 16384;

/// The endpoint's port, its probe, its name cache, and the clock, resolver and socket
/// calls it works with, and the values it starts from. The program uses the defaults, the
/// machine's own things; tests pass fakes, a port and start values of their own, and the
/// fuzz target shrinks the cache to reach its eviction often. Pointers are not owned and
/// must outlive the endpoint.
struct EndpointOptions {
    /// The port of the IPv4 and of the IPv6 socket (0: a free one each).
    unsigned short port = 123;
    const char* probeAddress = kDefaultProbeAddress;
    const char* probeAddress6 = kDefaultProbeAddress6;
    /// Whether the kernel stamps arrivals; tests turn it off to see the fallback.
    bool arrivalStamps = true;
    std::size_t nameCacheCapacity = kNameCacheCapacity;
    std::chrono::milliseconds nameWait{kNameWaitMs};
    SystemClock* clock = &MachineClock();
    Resolver* resolver = &SystemResolver();
    SocketCalls* socketCalls = &SystemSocketCalls();
    /// The machine's own IPv4 address (network byte order); 0: found when the endpoint opens.
    DWORD localAddress = 0;
    /// Its own IPv6 address; none: found when the endpoint opens.
    NetAddress localAddress6;
    /// The number the first reported message gets.
    int firstMessageNumber = 0;
    std::size_t reportQueueCapacity = kReportQueueCapacity;
    /// Whether our requests, replies and arrival times start with fine timestamps, to the
    /// nanosecond, rather than whole milliseconds (CNTPSocket::SetFine changes it).
    bool fine = false;
    /// Readers (not owned) told everything the report tells the main sink but the set-up
    /// lines, after it, in this order.
    std::vector<dInterface*> sinks;
    /// Whether the engine and the report stage run on threads of their own. Without, the
    /// owner moves them on with CNTPSocket::RunOnce, one step at a time.
    bool threads = true;
};

/// The machine's endpoint as it is, its report also going to `reader` when there is one.
inline EndpointOptions ReportingAlsoTo(dInterface* reader) {
    EndpointOptions options;
    if (reader != nullptr) options.sinks.push_back(reader);
    return options;
}
