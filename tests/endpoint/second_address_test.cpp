// SPDX-License-Identifier: GPL-3.0-or-later
// A host with two addresses of each family on its link: a request to either is answered
// from the address it was sent to, so clients that check where an answer comes from (as
// chronyd does) accept it. In a network namespace of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "EndpointFixture.h"
#include "support/ChildProcess.h"
#include "support/NetworkNamespace.h"

namespace {

constexpr int kCommandTimeoutMs = 10000;

class SecondAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "network namespaces and port 123 need root";
        ns = std::make_unique<NetworkNamespace>("hl-src-" + std::to_string(getpid()), "");
        ASSERT_TRUE(ns->Ready()) << ns->error;
        // One link with two addresses of each family; the first of each is the one the
        // system would choose by itself.
        const std::vector<std::vector<std::string>> setup = {
            {"link", "add", "link0", "type", "veth", "peer", "name", "link1"},
            {"link", "set", "link1", "up"},
            {"link", "set", "link0", "up"},
            {"addr", "add", "198.18.0.1/24", "dev", "link0"},
            {"addr", "add", "198.18.0.2/24", "dev", "link0"},
            {"addr", "add", "fd00::1/64", "dev", "link0", "nodad"},
            {"addr", "add", "fd00::2/64", "dev", "link0", "nodad"},
        };
        for (const std::vector<std::string>& args : setup) {
            std::vector<std::string> argv = {"ip", "-n", ns->Name()};
            argv.insert(argv.end(), args.begin(), args.end());
            ChildProcess ip(argv);
            ASSERT_TRUE(ip.WaitForExit(kCommandTimeoutMs) && ip.exitCode == 0) << ip.Output();
        }
        inside = std::make_unique<ScopedNamespaceEntry>(*ns);
        ASSERT_TRUE(inside->Entered());
        EndpointOptions options;
        options.resolver = &resolver;
        options.threads = false;
        options.localAddress = Address("198.18.0.9");  // no client here is the endpoint itself
        endpoint = std::make_unique<CNTPSocket>(options);
        ASSERT_TRUE(endpoint->Init(&sink));
        ASSERT_TRUE(std::find(sink.lines.begin(), sink.lines.end(), kPortInUseLine) == sink.lines.end());
        ASSERT_TRUE(std::find(sink.lines.begin(), sink.lines.end(), kPortInUseLine6) == sink.lines.end());
    }

    void TearDown() override {
        endpoint.reset();
        inside.reset();
        ns.reset();
    }

    std::unique_ptr<NetworkNamespace> ns;
    std::unique_ptr<ScopedNamespaceEntry> inside;
    FakeResolver resolver;
    RecordingSink sink;
    std::unique_ptr<CNTPSocket> endpoint;
};

struct Asking {
    const char* client;
    const char* server;
};
/// Each address asked from the other of its family, so either would be the system's choice.
const Asking kAskings[] = {
    {"198.18.0.1", "198.18.0.2"},
    {"198.18.0.2", "198.18.0.1"},
    {"fd00::1", "fd00::2"},
    {"fd00::2", "fd00::1"},
};

TEST_F(SecondAddressTest, ARequestIsAnsweredFromTheAddressItWasSentTo) {
    for (const Asking& a : kAskings) {
        SCOPED_TRACE(std::string(a.client) + " asks " + a.server);
        UdpPeer client(a.client);
        ASSERT_TRUE(client.Bound()) << client.error;
        ASSERT_TRUE(client.SendTo(Header(0x1B), a.server, 123));
        Datagram reply;
        NetAddress from;
        ASSERT_TRUE(StepUntil(*endpoint, [&] { return client.Receive(reply, &from, 0); })) << "no answer";
        EXPECT_EQ(from.Text(), a.server);
        EXPECT_EQ(from.Port(), 123);
        EXPECT_EQ(reply[0] & 0x07, 4) << "a server's answer";
    }
}

TEST_F(SecondAddressTest, ARealChronydClientGetsItsSampleFromEitherAddress) {
    for (const Asking& a : {kAskings[0], kAskings[2]}) {
        SCOPED_TRACE(std::string(a.client) + " asks " + a.server);
        TempDir dir;
        ChildProcess client(ns->Inside({"chronyd", "-Q", "-t", "10", "-u", "root",
                                        std::string("bindacqaddress ") + a.client,
                                        std::string("server ") + a.server + " iburst maxsamples 1", "cmdport 0",
                                        "pidfile " + dir.path() + "/chronyd.pid"}));
        ASSERT_TRUE(client.Started());
        ASSERT_TRUE(StepUntil(*endpoint, [&client] { return client.Finished(); }, 15000)) << client.Output();
        EXPECT_EQ(client.exitCode, 0) << client.Output();
        EXPECT_NE(client.Output().find("System clock wrong by"), std::string::npos) << client.Output();
    }
}

}  // namespace
