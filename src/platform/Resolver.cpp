// SPDX-License-Identifier: GPL-3.0-or-later
#include "Resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

// Wraps the C library's host-name and address lookups, turning each failure into false. The
// forward lookup copies its results into NetAddress values, and the reverse one takes such a value
// back to a name. The object holds no state, so SystemResolver can give one instance to its
// callers.
class SystemResolverImpl : public Resolver {
public:
    bool HostName(std::string& name) override {
        char buffer[256] = {};
        // The last byte is held back, so a truncated name still ends in a zero.
        if (gethostname(buffer, sizeof buffer - 1) != 0) return false;
        name = buffer;
        return true;
    }

    bool HostByName(const std::string& name, int family, std::vector<NetAddress>& addresses) override {
        // No AI_ADDRCONFIG: on a loopback-only machine it would refuse every name.
        addrinfo hints{};
        hints.ai_family = family;
        // Naming one socket type keeps getaddrinfo from listing an address once for each type.
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0) return false;
        // Cleared only now, so a failed lookup leaves the caller's list alone.
        addresses.clear();
        for (const addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
            NetAddress address;
            if (NetAddress::FromSockaddr(entry->ai_addr, entry->ai_addrlen, address)) addresses.push_back(address);
        }
        freeaddrinfo(result);
        return !addresses.empty();
    }

    bool HostByAddr(const NetAddress& address, std::string& name) override {
        char host[NI_MAXHOST] = {};
        // NI_NAMEREQD makes an address without a name fail instead of returning its digits.
        if (getnameinfo(address.Sockaddr(), address.Length(), host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
            return false;
        name = host;
        return true;
    }
};

}  // namespace

Resolver& SystemResolver() {
    static Resolver* const resolver = new SystemResolverImpl;
    return *resolver;
}
