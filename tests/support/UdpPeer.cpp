// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpPeer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

UdpPeer::UdpPeer(const std::string& address, unsigned short port) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = SocketAddress(address.c_str(), port);
    m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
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
    const sockaddr_in to = SocketAddress(address.c_str(), port);
    return sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(datagram.size());
}

bool UdpPeer::Receive(Datagram& datagram, sockaddr_in* from, int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return false;
    datagram.resize(65536);
    socklen_t length = sizeof(sockaddr_in);
    const ssize_t got = recvfrom(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(from),
                                 from != nullptr ? &length : nullptr);
    if (got < 0) return false;
    datagram.resize(static_cast<std::size_t>(got));
    return true;
}
