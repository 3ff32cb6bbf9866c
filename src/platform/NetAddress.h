// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// An IPv4 or IPv6 socket address, held by value, with its text.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <string>

#include "platform/Types.h"

/// A socket address of either family, as the system gives and takes it. Zero-filled and
/// of no family until set.
class NetAddress {
public:
    NetAddress() = default;
    explicit NetAddress(const sockaddr_in& v4);
    explicit NetAddress(const sockaddr_in6& v6);
    /// An IPv4 address (network byte order) and port (host byte order).
    static NetAddress V4(DWORD address, unsigned short port = 0);
    /// From what a system call filled in; false for other families or lengths.
    static bool FromSockaddr(const sockaddr* sa, socklen_t length, NetAddress& address);
    /// From text: a dotted IPv4 address, or an IPv6 address, bare or in brackets, with a
    /// scope ("fe80::1%eth0") where it has one. False for anything else, names included.
    static bool Parse(const std::string& text, NetAddress& address);

    int Family() const { return m_any.sa_family; }
    bool IsV4() const { return Family() == AF_INET; }
    bool IsV6() const { return Family() == AF_INET6; }
    /// The IPv4 address in network byte order; 0 for other families.
    DWORD V4Address() const { return IsV4() ? m_v4.sin_addr.s_addr : 0; }

    const sockaddr* Sockaddr() const { return &m_any; }
    sockaddr* Sockaddr() { return &m_any; }
    socklen_t Length() const;
    /// Room a system call may fill in.
    static constexpr socklen_t kCapacity = sizeof(sockaddr_in6);

    unsigned short Port() const;
    void SetPort(unsigned short port);

    /// An IPv4-mapped IPv6 address as the IPv4 address it stands for, with its port; any
    /// other address as it is.
    NetAddress Unmapped() const;

    /// Whether both name one host: same family, address and scope, whatever the ports.
    bool SameHost(const NetAddress& other) const;

    /// The address as people write it: dotted for IPv4; for IPv6 the short form (RFC
    /// 5952), with "%" and the interface after a link-local one, and an IPv4-mapped
    /// address as the IPv4 address it stands for.
    std::string Text() const;

private:
    union {
        sockaddr m_any;
        sockaddr_in m_v4;
        sockaddr_in6 m_v6{};
    };
};

/// Hashes a NetAddress by host, as SameHost compares.
struct NetAddressHostHash {
    std::size_t operator()(const NetAddress& address) const;
};
/// Compares two NetAddresses by host.
struct NetAddressSameHost {
    bool operator()(const NetAddress& a, const NetAddress& b) const { return a.SameHost(b); }
};
