// SPDX-License-Identifier: GPL-3.0-or-later
// Server texts with and without a port: what each stands for, and why a bad one is refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/HostPort.h"

namespace {

struct HostPortCase {
    const char* text;
    bool read;
    const char* host;       ///< what is looked up or parsed as an address
    unsigned short port;
    const char* joined;     ///< JoinHostPort of what was read: the text a run sends to
    const char* error;      ///< why it is refused
};

TEST(HostPort, AServerTextStandsForItsHostAndPort) {
    const HostPortCase cases[] = {
        {"ntp.example", true, "ntp.example", 123, "ntp.example", ""},
        {"ntp.example:123", true, "ntp.example", 123, "ntp.example", ""},
        {"ntp.example:11123", true, "ntp.example", 11123, "ntp.example:11123", ""},
        {"192.0.2.1", true, "192.0.2.1", 123, "192.0.2.1", ""},
        {"192.0.2.1:1", true, "192.0.2.1", 1, "192.0.2.1:1", ""},
        {"192.0.2.1:65535", true, "192.0.2.1", 65535, "192.0.2.1:65535", ""},
        // Leading zeros are still the number.
        {"192.0.2.1:00080", true, "192.0.2.1", 80, "192.0.2.1:80", ""},
        // A bare IPv6 address has no port: every colon is the address's.
        {"2001:db8::1", true, "2001:db8::1", 123, "2001:db8::1", ""},
        {"2001:db8::1:4123", true, "2001:db8::1:4123", 123, "2001:db8::1:4123", ""},
        {"[2001:db8::1]", true, "2001:db8::1", 123, "2001:db8::1", ""},
        {"[2001:db8::1]:4123", true, "2001:db8::1", 4123, "[2001:db8::1]:4123", ""},
        {"[fe80::1%lo]:4123", true, "fe80::1%lo", 4123, "[fe80::1%lo]:4123", ""},
        {"[::1]:123", true, "::1", 123, "::1", ""},
        {"ntp.example:0", false, "", 0, "", "\"ntp.example:0\": the port must be a number from 1 to 65535."},
        {"ntp.example:65536", false, "", 0, "", "\"ntp.example:65536\": the port must be a number from 1 to 65535."},
        {"ntp.example:99999999999", false, "", 0, "",
         "\"ntp.example:99999999999\": the port must be a number from 1 to 65535."},
        {"ntp.example:", false, "", 0, "", "\"ntp.example:\": the port must be a number from 1 to 65535."},
        {"ntp.example:-1", false, "", 0, "", "\"ntp.example:-1\": the port must be a number from 1 to 65535."},
        {"ntp.example:+80", false, "", 0, "", "\"ntp.example:+80\": the port must be a number from 1 to 65535."},
        {"ntp.example:ntp", false, "", 0, "", "\"ntp.example:ntp\": the port must be a number from 1 to 65535."},
        {"[::1]:", false, "", 0, "", "\"[::1]:\": the port must be a number from 1 to 65535."},
        {"[::1]:70000", false, "", 0, "", "\"[::1]:70000\": the port must be a number from 1 to 65535."},
        {":123", false, "", 0, "", "\":123\": a server name or address must come before the port."},
        {"[]:123", false, "", 0, "", "\"[]:123\": a server name or address must come before the port."},
        {"[::1", false, "", 0, "", "\"[::1\": the bracket around the address is not closed."},
        {"[::1]123", false, "", 0, "",
         "\"[::1]123\": only a port, after a colon, may follow the address in brackets."},
    };
    for (const HostPortCase& c : cases) {
        SCOPED_TRACE(c.text);
        HostPort server;
        std::string error;
        ASSERT_EQ(SplitHostPort(c.text, server, error), c.read) << error;
        EXPECT_EQ(error, c.error);
        if (!c.read) continue;
        EXPECT_EQ(server.host, c.host);
        EXPECT_EQ(server.port, c.port);
        EXPECT_EQ(JoinHostPort(server.host, server.port), c.joined);
        // What a run sends to reads back as the same server.
        HostPort again;
        ASSERT_TRUE(SplitHostPort(c.joined, again, error));
        EXPECT_EQ(again.host, server.host);
        EXPECT_EQ(again.port, server.port);
    }
}

TEST(HostPort, AnAddressWithoutAPortIsNamedAsItIs) {
    // A reply's sender with port 0 came with no port at all.
    EXPECT_EQ(JoinHostPort("ntp.example", 0), "ntp.example");
    EXPECT_EQ(JoinHostPort("2001:db8::1", 123), "2001:db8::1");
    EXPECT_EQ(JoinHostPort("2001:db8::1", 4123), "[2001:db8::1]:4123");
}

}  // namespace
