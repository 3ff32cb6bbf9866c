// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Host-name and address resolution, forward and reverse, for IPv4 and IPv6.

#include <memory>
#include <string>
#include <vector>

#include "NetAddress.h"

/// The system's resolver behind an interface, so tests can answer and count lookups
/// without any query leaving the machine.
class Resolver {
public:
    virtual ~Resolver() = default;
    /// This machine's host name (gethostname).
    virtual bool HostName(std::string& name) = 0;
    /// The addresses of `name` of `family` (AF_UNSPEC: both), in the order the resolver
    /// gives them (getaddrinfo); false when there are none.
    virtual bool HostByName(const std::string& name, int family, std::vector<NetAddress>& addresses) = 0;
    /// The official name of `address` (getnameinfo).
    virtual bool HostByAddr(const NetAddress& address, std::string& name) = 0;
    /// Kept by each lookup job from when it is queued until it is over. The workers are
    /// not joined, so a job may still call the resolver after the cache or the endpoint that
    /// queued it is gone: a resolver that does not live as long as the program (a test's)
    /// hands out holds and waits for them before it goes. None by default.
    virtual std::shared_ptr<void> Hold() { return nullptr; }
};

/// The system's resolver. Never destroyed: a worker thread may still be inside a lookup
/// while the program exits.
Resolver& SystemResolver();
