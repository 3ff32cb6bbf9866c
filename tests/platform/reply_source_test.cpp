// SPDX-License-Identifier: GPL-3.0-or-later
// The source a reply leaves from, taken from the packet information of its request: the
// address the request was sent to, never a group or broadcast address.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ReplySource.h"

namespace {

/// A control message as the kernel gives it with a received datagram.
template <typename Info>
std::vector<unsigned char> ControlMessage(int level, int type, const Info& info) {
    std::vector<unsigned char> room(CMSG_SPACE(sizeof info));
    msghdr h{};
    h.msg_control = room.data();
    h.msg_controllen = room.size();
    cmsghdr* c = CMSG_FIRSTHDR(&h);
    c->cmsg_level = level;
    c->cmsg_type = type;
    c->cmsg_len = CMSG_LEN(sizeof info);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    return room;
}

const cmsghdr& First(const std::vector<unsigned char>& room) { return *reinterpret_cast<const cmsghdr*>(room.data()); }

std::string Text(int family, const void* address) {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(family, address, text, sizeof text);
    return text;
}

TEST(ReplySource, IPv4LeavesFromTheAddressAskedOrTheInterfacesOwn) {
    struct Case {
        const char* destination;  ///< the request's destination
        const char* local;        ///< the kernel's local address for it
        const char* source;       ///< the reply's source
        unsigned interface;       ///< the reply's interface
    };
    const Case cases[] = {
        {"198.18.0.2", "198.18.0.2", "198.18.0.2", 0},   // a second address of the host
        {"127.0.0.5", "127.0.0.5", "127.0.0.5", 0},      // any loopback address
        {"224.0.1.1", "198.18.0.1", "198.18.0.1", 7},    // the group: the interface's address
        {"255.255.255.255", "198.18.0.1", "198.18.0.1", 7},
        {"224.0.1.1", "224.0.1.1", "0.0.0.0", 7},        // never the group itself
        {"255.255.255.255", "255.255.255.255", "0.0.0.0", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        in_pktinfo info{};
        info.ipi_ifindex = 7;
        inet_pton(AF_INET, c.destination, &info.ipi_addr);
        inet_pton(AF_INET, c.local, &info.ipi_spec_dst);
        ReplySource source;
        ASSERT_TRUE(ReadReplySource(First(ControlMessage(IPPROTO_IP, IP_PKTINFO, info)), source));
        EXPECT_EQ(source.family, AF_INET);
        EXPECT_EQ(Text(AF_INET, &source.v4), c.source);
        EXPECT_EQ(source.interface, c.interface);
    }
}

TEST(ReplySource, IPv6LeavesFromTheAddressAskedAndKeepsTheInterfaceOfAScopedOne) {
    struct Case {
        const char* destination;
        const char* source;
        unsigned interface;
    };
    const Case cases[] = {
        {"fd00::2", "fd00::2", 0},
        {"::1", "::1", 0},
        {"fe80::2", "fe80::2", 7},
        {"ff02::101", "::", 7},  // the group: the system chooses on its interface
        {"ff05::101", "::", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        in6_pktinfo info{};
        info.ipi6_ifindex = 7;
        inet_pton(AF_INET6, c.destination, &info.ipi6_addr);
        ReplySource source;
        ASSERT_TRUE(ReadReplySource(First(ControlMessage(IPPROTO_IPV6, IPV6_PKTINFO, info)), source));
        EXPECT_EQ(source.family, AF_INET6);
        EXPECT_EQ(Text(AF_INET6, &source.v6), c.source);
        EXPECT_EQ(source.interface, c.interface);
    }
}

TEST(ReplySource, OtherOrShortControlMessagesAreNoSource) {
    const timespec stamp{};
    ReplySource source;
    EXPECT_FALSE(ReadReplySource(First(ControlMessage(SOL_SOCKET, SCM_TIMESTAMPNS, stamp)), source));
    const unsigned char tooShort[4] = {};
    EXPECT_FALSE(ReadReplySource(First(ControlMessage(IPPROTO_IP, IP_PKTINFO, tooShort)), source));
    EXPECT_FALSE(ReadReplySource(First(ControlMessage(IPPROTO_IPV6, IPV6_PKTINFO, tooShort)), source));
    EXPECT_EQ(source.family, AF_UNSPEC);
    unsigned char room[kReplySourceControlBytes];
    EXPECT_EQ(WriteReplySource(source, room), 0U) << "the system chooses";
}

}  // namespace
