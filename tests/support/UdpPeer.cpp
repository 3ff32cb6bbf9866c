// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpPeer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

/// `address` and `port` as a socket address of the address's family.
NetAddress At(const std::string& address, unsigned short port) {
    NetAddress at;
    NetAddress::Parse(address, at);
    at.SetPort(port);
    return at;
}

}  // namespace

UdpPeer::UdpPeer(const std::string& address, unsigned short port) {
    const NetAddress local = At(address, port);
    m_fd = socket(local.IsV6() ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An IPv6 peer stands for an IPv6 host only, whatever port it takes.
    const int on = 1;
    if (local.IsV6()) setsockopt(m_fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    m_bound = m_fd >= 0 && bind(m_fd, local.Sockaddr(), local.Length()) == 0;
    if (!m_bound) error = "bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
}

UdpPeer::~UdpPeer() {
    if (m_fd >= 0) close(m_fd);
}

Datagram NtpBroadcast() {
    Datagram packet(48, 0);
    packet[0] = 0x1D;
    packet[1] = 3;
    packet[40] = 0xE0;
    return packet;
}

unsigned short UdpPeer::Port() const { return BoundPort(m_fd); }

bool UdpPeer::SendTo(const Datagram& datagram, const std::string& address, unsigned short port) {
    const NetAddress to = At(address, port);
    return sendto(m_fd, datagram.data(), datagram.size(), 0, to.Sockaddr(), to.Length()) ==
           static_cast<ssize_t>(datagram.size());
}

bool UdpPeer::Receive(Datagram& datagram, NetAddress* from, int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return false;
    datagram.resize(65536);
    sockaddr_in6 room{};
    socklen_t length = sizeof room;
    const ssize_t got =
        recvfrom(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&room), &length);
    if (got < 0) return false;
    datagram.resize(static_cast<std::size_t>(got));
    if (from != nullptr) NetAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&room), length, *from);
    return true;
}
