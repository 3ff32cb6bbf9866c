// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Host-name and address resolution, forward and reverse, for IPv4 only.

#include <string>

#include "Types.h"

/// The system's resolver behind an interface, so tests can answer and count lookups
/// without any query leaving the machine.
class Resolver {
public:
    virtual ~Resolver() = default;
    /// This machine's host name (gethostname).
    virtual bool HostName(std::string& name) = 0;
    /// The first IPv4 address of `name`, in network byte order (gethostbyname).
    virtual bool HostByName(const std::string& name, DWORD& address) = 0;
    /// The official name of `address`, given in network byte order (gethostbyaddr).
    virtual bool HostByAddr(DWORD address, std::string& name) = 0;
};

/// The system's resolver. Never destroyed: a worker thread may still be inside a lookup
/// while the program exits.
Resolver& SystemResolver();
