// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A resolver for benchmarks: a fixed host name and a fixed table of loopback names, so
/// no lookup leaves the process.

#include <string>

#include "platform/Resolver.h"

class LoopbackResolver : public Resolver {
public:
    bool HostName(std::string& name) override;
    /// Only the host name resolves, to 127.0.0.1.
    bool HostByName(const std::string& name, int family, std::vector<NetAddress>& addresses) override;
    /// 127.0.0.1 and 127.0.0.2 have names; nothing else does.
    bool HostByAddr(const NetAddress& address, std::string& name) override;
};
