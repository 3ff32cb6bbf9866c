// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A plain UDP socket standing for another host: bound to a loopback address of its own
/// (IPv4 or IPv6), it sends crafted datagrams and collects what comes back.

#include <netinet/in.h>

#include "platform/AddressText.h"
#include "platform/NetAddress.h"

#include <string>
#include <vector>

using Datagram = std::vector<unsigned char>;

/// A 48-byte NTP broadcast (mode 5, version 3, stratum 3) with a transmit time set.
Datagram NtpBroadcast();

class UdpPeer {
public:
    /// Binds `address`:`port` (port 0: any free port).
    explicit UdpPeer(const std::string& address, unsigned short port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool Bound() const { return m_bound; }
    std::string error;  ///< why the bind failed
    unsigned short Port() const;

    bool SendTo(const Datagram& datagram, const std::string& address, unsigned short port);
    /// Waits up to `timeoutMs` for one datagram; false when none came.
    bool Receive(Datagram& datagram, NetAddress* from = nullptr, int timeoutMs = 0);

private:
    int m_fd = -1;
    bool m_bound = false;
};
