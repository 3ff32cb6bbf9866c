// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackResolver.h"

#include <arpa/inet.h>

namespace {

constexpr const char* kHostName = "benchhost";

}  // namespace

bool LoopbackResolver::HostName(std::string& name) {
    name = kHostName;
    return true;
}

bool LoopbackResolver::HostByName(const std::string& name, int family, std::vector<NetAddress>& addresses) {
    if (name != kHostName || family == AF_INET6) return false;
    addresses = {NetAddress::V4(htonl(INADDR_LOOPBACK))};
    return true;
}

bool LoopbackResolver::HostByAddr(const NetAddress& from, std::string& name) {
    const DWORD address = from.V4Address();
    if (address == inet_addr("127.0.0.1")) {
        name = kHostName;
        return true;
    }
    if (address == inet_addr("127.0.0.2")) {
        name = "bench-client";
        return true;
    }
    return false;
}
