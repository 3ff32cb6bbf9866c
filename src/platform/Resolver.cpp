// SPDX-License-Identifier: GPL-3.0-or-later
#include "Resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "AddressText.h"


namespace {

class SystemResolverImpl : public Resolver {
public:
    bool HostName(std::string& name) override {
        char buffer[256] = {};
        if (gethostname(buffer, sizeof buffer - 1) != 0) return false;
        name = buffer;
        return true;
    }

    bool HostByName(const std::string& name, DWORD& address) override {
        // No AI_ADDRCONFIG: on a loopback-only machine it would refuse every name.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) return false;
        address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(result);
        return true;
    }

    bool HostByAddr(DWORD address, std::string& name) override {
        const sockaddr_in sa = SocketAddress(address, 0);
        char host[NI_MAXHOST] = {};
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) != 0)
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
