// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The local address a datagram was sent to and the interface it came in on, read from
/// the packet information the kernel gives with it, so its reply leaves from that address.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

/// Where a reply leaves from. With no family the system chooses everything; with a
/// family but an unspecified address, the system chooses the address on `interface`.
struct ReplySource {
    int family = AF_UNSPEC;
    unsigned interface = 0;  ///< 0: whichever the route gives
    in_addr v4{};
    in6_addr v6{};
};

/// Room for the control message WriteReplySource writes.
constexpr std::size_t kReplySourceControlBytes = CMSG_SPACE(sizeof(in6_pktinfo));
/// Room for the control message ReadReplySource reads.
constexpr std::size_t kArrivalAddressControlBytes = CMSG_SPACE(sizeof(in6_pktinfo));

/// Asks the kernel to give every datagram `fd` (of `family`) receives its destination
/// address and interface.
bool EnableArrivalAddresses(int fd, int family);

/// Takes the source for a reply from control message `c` when it is the packet
/// information of an IPv4 or IPv6 datagram; false for any other. A multicast or broadcast
/// destination is no source: the reply then leaves from the interface's own address.
bool ReadReplySource(const cmsghdr& c, ReplySource& source);

/// Writes `source` as the control message of a datagram to send into `room`, which has
/// kReplySourceControlBytes; the bytes used, 0 when the system is to choose.
std::size_t WriteReplySource(const ReplySource& source, unsigned char* room);
