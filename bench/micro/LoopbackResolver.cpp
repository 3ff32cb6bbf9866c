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

bool LoopbackResolver::HostByName(const std::string& name, DWORD& address) {
    if (name != kHostName) return false;
    address = htonl(INADDR_LOOPBACK);
    return true;
}

bool LoopbackResolver::HostByAddr(DWORD address, std::string& name) {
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
