// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplySource.h"

#include <cstring>

namespace {

/// A reply may leave from a unicast address only.
bool UnicastV4(in_addr address) {
    const in_addr_t host = ntohl(address.s_addr);
    return host != INADDR_ANY && host != INADDR_BROADCAST && !IN_MULTICAST(host);
}

/// A link-local or multicast address names its interface; the reply keeps it.
bool ScopedV6(const in6_addr& address) { return IN6_IS_ADDR_LINKLOCAL(&address) || IN6_IS_ADDR_MULTICAST(&address); }

/// Writes `info` as the one control message in `room`; the bytes used.
template <typename Info>
std::size_t WriteControl(unsigned char* room, int level, int type, const Info& info) {
    std::memset(room, 0, CMSG_SPACE(sizeof info));
    msghdr h{};
    h.msg_control = room;
    h.msg_controllen = CMSG_SPACE(sizeof info);
    cmsghdr* c = CMSG_FIRSTHDR(&h);
    c->cmsg_level = level;
    c->cmsg_type = type;
    c->cmsg_len = CMSG_LEN(sizeof info);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    return CMSG_SPACE(sizeof info);
}

}  // namespace

bool EnableArrivalAddresses(int fd, int family) {
    const int on = 1;
    if (family == AF_INET6) return setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on) == 0;
    return setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0;
}

bool ReadReplySource(const cmsghdr& c, ReplySource& source) {
    if (c.cmsg_level == IPPROTO_IP && c.cmsg_type == IP_PKTINFO && c.cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(&c), sizeof info);
        source = ReplySource{};
        source.family = AF_INET;
        // The kernel's local address for the datagram: the destination itself when that is
        // one of ours, the interface's address when it was sent to a group or broadcast.
        if (UnicastV4(info.ipi_spec_dst)) source.v4 = info.ipi_spec_dst;
        if (!UnicastV4(info.ipi_addr)) source.interface = static_cast<unsigned>(info.ipi_ifindex);
        return true;
    }
    if (c.cmsg_level == IPPROTO_IPV6 && c.cmsg_type == IPV6_PKTINFO && c.cmsg_len >= CMSG_LEN(sizeof(in6_pktinfo))) {
        in6_pktinfo info;
        std::memcpy(&info, CMSG_DATA(&c), sizeof info);
        source = ReplySource{};
        source.family = AF_INET6;
        if (!IN6_IS_ADDR_MULTICAST(&info.ipi6_addr)) source.v6 = info.ipi6_addr;
        if (ScopedV6(info.ipi6_addr)) source.interface = info.ipi6_ifindex;
        return true;
    }
    return false;
}

std::size_t WriteReplySource(const ReplySource& source, unsigned char* room) {
    if (source.family == AF_INET) {
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(source.interface);
        info.ipi_spec_dst = source.v4;
        return WriteControl(room, IPPROTO_IP, IP_PKTINFO, info);
    }
    if (source.family == AF_INET6) {
        in6_pktinfo info{};
        info.ipi6_ifindex = source.interface;
        info.ipi6_addr = source.v6;
        return WriteControl(room, IPPROTO_IPV6, IPV6_PKTINFO, info);
    }
    return 0;
}
