// SPDX-License-Identifier: GPL-3.0-or-later
// Addresses of either family: how text is read and how an address is shown.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>

#include <random>
#include <string>

#include "platform/AddressText.h"
#include "platform/NetAddress.h"

namespace {

struct TextCase {
    const char* text;  ///< as a user types it or a peer's address would be written
    bool parsed;
    int family;
    const char* shown;  ///< Text() of what was read
};

TEST(NetAddress, ReadsAndShowsAddressesOfEitherFamily) {
    const TextCase cases[] = {
        {"192.0.2.7", true, AF_INET, "192.0.2.7"},
        {"255.255.255.255", true, AF_INET, "255.255.255.255"},
        {"2001:db8::5", true, AF_INET6, "2001:db8::5"},
        {"[2001:db8::5]", true, AF_INET6, "2001:db8::5"},
        // The short form: leading zeros dropped, the longest run of zero groups shortened, lower case.
        {"2001:0DB8:0000:0000:0001:0000:0000:0001", true, AF_INET6, "2001:db8::1:0:0:1"},
        {"::1", true, AF_INET6, "::1"},
        // An IPv4-mapped IPv6 address stands for the IPv4 host.
        {"::ffff:192.0.2.7", true, AF_INET6, "192.0.2.7"},
        // A link-local address keeps its interface; an unknown index shows as its number.
        {"fe80::1%lo", true, AF_INET6, "fe80::1%lo"},
        {"fe80::1%4000000", true, AF_INET6, "fe80::1%4000000"},
        {"ntp.example", false, 0, ""},
        {"2001:db8::5]", false, 0, ""},
        {"[192.0.2.7]", false, 0, ""},
        {"fe80::1%", false, 0, ""},
        {"fe80::1%no-such-interface", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        NetAddress address;
        EXPECT_EQ(NetAddress::Parse(c.text, address), c.parsed);
        if (!c.parsed) continue;
        EXPECT_EQ(address.Family(), c.family);
        EXPECT_EQ(address.Text(), c.shown);
    }
}

TEST(NetAddress, SameHostLooksAtAddressAndScopeNotPort) {
    auto at = [](const char* text, unsigned short port) {
        NetAddress address;
        NetAddress::Parse(text, address);
        address.SetPort(port);
        return address;
    };
    EXPECT_TRUE(at("192.0.2.7", 123).SameHost(at("192.0.2.7", 40000)));
    EXPECT_TRUE(at("2001:db8::5", 123).SameHost(at("[2001:db8::5]", 1)));
    EXPECT_FALSE(at("192.0.2.7", 123).SameHost(at("192.0.2.8", 123)));
    EXPECT_FALSE(at("fe80::1%lo", 123).SameHost(at("fe80::1", 123))) << "another link";
    EXPECT_FALSE(at("::ffff:192.0.2.7", 123).SameHost(at("192.0.2.7", 123))) << "another family on the wire";
    EXPECT_EQ(NetAddressHostHash()(at("2001:db8::5", 1)), NetAddressHostHash()(at("2001:db8::5", 2)));
}

TEST(NetAddress, TakesWhatTheSystemFillsIn) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(123);
    inet_pton(AF_INET6, "2001:db8::9", &v6.sin6_addr);
    NetAddress address;
    ASSERT_TRUE(NetAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, address));
    EXPECT_EQ(address.Port(), 123);
    EXPECT_EQ(address.Length(), sizeof v6);
    EXPECT_EQ(address.Text(), "2001:db8::9");
    EXPECT_FALSE(NetAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&v6), sizeof(sockaddr_in), address))
        << "too short for its family";
    sockaddr unknown{};
    unknown.sa_family = AF_UNIX;
    EXPECT_FALSE(NetAddress::FromSockaddr(&unknown, sizeof unknown, address));
}

/// Every byte of each length of decimal number at each of the four places, and random
/// addresses: the text is inet_ntop's.
TEST(DottedAddress, IsWhatInetNtopWrites) {
    const auto expected = [](DWORD address) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        return std::string(text);
    };
    for (int place = 0; place < 4; ++place) {
        for (const unsigned byte : {0U, 1U, 9U, 10U, 99U, 100U, 199U, 200U, 255U}) {
            const unsigned shift = 8U * static_cast<unsigned>(place);
            const DWORD address = htonl((0x0A141E28U & ~(0xFFU << shift)) | (byte << shift));
            EXPECT_EQ(DottedAddress(address), expected(address)) << byte << " at " << place;
        }
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int i = 0; i < 100000; ++i) {
        const auto address = static_cast<DWORD>(random());
        ASSERT_EQ(DottedAddress(address), expected(address)) << "seed " << seed;
        ASSERT_EQ(NetAddress::V4(address).Text(), expected(address)) << "seed " << seed;
    }
}

}  // namespace
