// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "EndpointFixture.h"
#include "support/FailingSocketCalls.h"

namespace {

/// An endpoint on a free port, with `resolver`, stepped by the test.
EndpointOptions TestOptions(FakeResolver& resolver, unsigned short port = 0, const char* probe = kDefaultProbeAddress) {
    EndpointOptions options;
    options.port = port;
    options.probeAddress = probe;
    // Held as a pointer, so the resolver has to outlive each endpoint made with these options.
    options.resolver = &resolver;
    options.threads = false;
    return options;
}

/// Whether this machine lets a socket join 224.0.1.1 on the default interface.
bool MachineJoinsTheGroup() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // imr_interface stays zero, which leaves the choice of interface to the kernel's routing.
    // Without a route for the group the join fails, and so does this check.
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = inet_addr("224.0.1.1");
    const bool joined = setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
    close(fd);
    return joined;
}

/// Whether it lets a socket join ff02::101 and ff05::101 likewise.
bool MachineJoinsTheGroups6() {
    const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
    bool joined = fd >= 0;
    for (const char* group : {"ff02::101", "ff05::101"}) {
        ipv6_mreq membership{};
        inet_pton(AF_INET6, group, &membership.ipv6mr_multiaddr);
        // Both groups have to be joined: the first failure makes the result false and skips the
        // remaining join. A machine without IPv6 sockets starts at false.
        joined = joined && setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &membership, sizeof membership) == 0;
    }
    if (fd >= 0) close(fd);
    return joined;
}

/// The lines an endpoint's set-up shows on this machine when nothing fails on purpose.
std::vector<std::string> MachineLines() {
    std::vector<std::string> lines;
    // IPv4 comes before IPv6, since a caller compares the whole list in order.
    if (!MachineJoinsTheGroup()) lines.push_back(kNoMulticastLine);
    if (!MachineJoinsTheGroups6()) lines.push_back(kNoMulticastLine6);
    return lines;
}

TEST(Setup, AFreshEndpointHoldsNoSocket) {
    CNTPSocket endpoint;
    EXPECT_EQ(endpoint.m_hSocket, INVALID_SOCKET);
    EXPECT_EQ(endpoint.m_strName, "NTP Server");
}

TEST(Setup, InitThroughEitherInterfaceOpensTheSocketAndFeedsTheServerSink) {
    FakeResolver resolver;
    for (bool asClient : {false, true}) {
        RecordingSink sink;
        CNTPSocket endpoint(TestOptions(resolver));
        // Both base classes offer Init, and the cast chooses the one it is called through. Either
        // way the sink has to land in the server's m_pSink, while the client's own stays null.
        const bool started = asClient ? static_cast<CTimeClient&>(endpoint).Init(&sink)
                                      : static_cast<CServer&>(endpoint).Init(&sink);
        EXPECT_TRUE(started);
        EXPECT_NE(endpoint.m_hSocket, INVALID_SOCKET);
        EXPECT_EQ(endpoint.CServer::m_pSink, &sink);
        EXPECT_EQ(endpoint.CTimeClient::m_pSink, nullptr);
        EXPECT_NE(BoundPort(endpoint.m_hSocket), 0);
        // On this machine each family's group join either works silently or says so once.
        EXPECT_EQ(sink.lines, MachineLines());
    }
}

TEST(Setup, FailedCallsKeepTheirLinesAndTellTheirCauseOnStderr) {
    struct Case {
        const char* what;
        // Points to the member that holds the error for one kind of call; the loop sets it through
        // calls.*c.call and leaves the others as they are.
        int FailingSocketCalls::*call;
        int error;
        std::vector<std::string> lines;  ///< beside a multicast line the machine may add
        const char* cause;
    };
    // Expected lines are compared as prefixes, so what follows the slash does not matter.
    const std::string hint = std::string(kPortPermissionHint) + "/";
    // Shown lines and causes on stderr differ in count. The IPv6 groups fail with one shown line
    // but two causes, two refused sends show two lines but one cause, and a refused broadcast
    // shows no line at all. The permission hint belongs to EACCES and is absent for EADDRINUSE.
    const Case cases[] = {
        {"permission denied", &FailingSocketCalls::bindError, EACCES, {kPortInUseLine, hint},
         "horalith: cannot bind the NTP port: Permission denied\n"},
        {"address in use", &FailingSocketCalls::bindError, EADDRINUSE, {kPortInUseLine},
         "horalith: cannot bind the NTP port: Address already in use\n"},
        {"no route for the group", &FailingSocketCalls::membershipError, ENODEV, {kNoMulticastLine},
         "horalith: cannot join the NTP multicast group 224.0.1.1: No such device\n"},
        {"IPv6 port in use", &FailingSocketCalls::bind6Error, EADDRINUSE, {kPortInUseLine6},
         "horalith: cannot bind the NTP port for IPv6: Address already in use\n"},
        {"no route for the IPv6 groups", &FailingSocketCalls::membership6Error, ENODEV, {kNoMulticastLine6},
         "horalith: cannot join the NTP multicast group ff02::101: No such device\n"
         "horalith: cannot join the NTP multicast group ff05::101: No such device\n"},
        {"broadcast refused", &FailingSocketCalls::broadcastError, EACCES, {},
         "horalith: cannot enable broadcast: Permission denied\n"},
        {"send refused", &FailingSocketCalls::sendError, ECONNREFUSED,
         {NotSentLine(NetAddress::V4(htonl(0x7F000003)), ECONNREFUSED),
          NotSentLine(NetAddress::V4(htonl(0x7F000003)), ECONNREFUSED)},
         "horalith: cannot send a request: Connection refused\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingSocketCalls calls;
        calls.*c.call = c.error;
        FakeResolver resolver;
        EndpointOptions options = TestOptions(resolver);
        options.socketCalls = &calls;
        CNTPSocket endpoint(options);
        RecordingSink sink;
        testing::internal::CaptureStderr();
        endpoint.Init(&sink);
        // Query returns true in the refused-send case too; that failure is seen in the sink's
        // lines.
        EXPECT_TRUE(endpoint.Query("127.0.0.3"));
        endpoint.Query("127.0.0.3");  // failing the same way again, it is not told twice
        endpoint.RunOnce(0);
        const std::string stderrText = testing::internal::GetCapturedStderr();

        EXPECT_EQ(stderrText, c.cause);
        // Beside the lines of the failure, those the machine adds anyway.
        std::vector<std::string> lines = sink.lines;
        // A machine line is dropped unless the case expects it. Where no multicast route exists,
        // kNoMulticastLine goes from the address-in-use case but stays in the case that makes the
        // join fail.
        for (const std::string& machineLine : MachineLines())
            if (std::count(c.lines.begin(), c.lines.end(), machineLine) == 0)
                lines.erase(std::remove(lines.begin(), lines.end(), machineLine), lines.end());
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0U) << lines[i];
    }
}

/// Start fails: the process may not open another file descriptor.
class NoMoreDescriptors {
public:
    NoMoreDescriptors() {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit none = m_saved;
        // Lowering just the soft limit leaves the hard one as it was, so the destructor may raise
        // it again without privileges. Descriptors already open keep working.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoMoreDescriptors() { setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

TEST(Setup, InitReportsWhetherTheSocketOpened) {
    FakeResolver resolver;
    RecordingSink sink;
    CNTPSocket endpoint(TestOptions(resolver));
    bool started = true;
    {
        // The limit covers the whole process, so it lasts for Init and ends before the checks. The
        // endpoint was built earlier, so its constructor is not affected.
        NoMoreDescriptors limit;
        started = endpoint.Init(&sink);
    }
    EXPECT_FALSE(started);
    EXPECT_EQ(endpoint.m_hSocket, INVALID_SOCKET);
    EXPECT_TRUE(sink.lines.empty()) << "a socket that cannot be made shows nothing";
}

// A CServer whose Start fails, to show that Init hands that result on and sets the sink even so.
class FailingServer : public CServer {
public:
    BOOL Start() override { return FALSE; }
};

TEST(Setup, ServerInitReturnsTheResultOfStart) {
    RecordingSink sink;
    FailingServer server;
    EXPECT_FALSE(server.Init(&sink));
    EXPECT_EQ(server.m_pSink, &sink);
}

TEST(Setup, PortInUseIsTheFirstLineAndTheSocketStillWorks) {
    FakeResolver resolver;
    resolver.AddAddress("testhost", "127.0.0.1");
    // Port 0 lets the system pick a port; holding it makes the endpoint's bind to the same number
    // fail.
    UdpPeer holder("0.0.0.0", 0);
    ASSERT_TRUE(holder.Bound());
    RecordingSink sink;
    CNTPSocket endpoint(TestOptions(resolver, holder.Port()));
    EXPECT_TRUE(endpoint.Init(&sink));
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines.front(),
              "NTP Port already in use, using random source port for requests, won't trace Broadcasts");

    // Unbound, the socket takes a port of the system's choosing when it first sends, and
    // whatever comes back to that port is handled.
    UdpPeer server("127.0.0.3", 0);
    const NetAddress to = NetAddress::V4(inet_addr("127.0.0.3"), server.Port());
    const Datagram probe = Header(0x1B);
    ASSERT_EQ(endpoint.SendTo(probe.data(), 48, to.Sockaddr(), to.Length()), 48);
    Datagram got;
    NetAddress from;
    ASSERT_TRUE(server.Receive(got, &from, 2000));
    ASSERT_TRUE(server.SendTo(Header(0x1C), "127.0.0.1", from.Port()));
    EXPECT_TRUE(StepUntil(endpoint, [&sink] { return sink.messages == 1; }));
}

/// Runs `body` in a child process inside a network namespace of its own, where only a
/// down loopback exists: no route anywhere, no multicast. Returns the lines it showed.
std::vector<std::string> InEmptyNetwork(const std::function<void(RecordingSink&)>& body, bool& ran) {
    // The child's shown lines travel back through this pipe, each ended by a newline. An
    // expectation that failed inside body would not reach the parent's test result.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // A new network namespace needs privileges. Exit code 2 leaves ran false, and the callers
        // then skip their test.
        if (unshare(CLONE_NEWNET) != 0) _exit(2);
        RecordingSink sink;
        body(sink);
        for (const std::string& line : sink.lines) {
            const std::string text = line + "\n";
            if (write(pipeFds[1], text.data(), text.size()) < 0) _exit(3);
        }
        // _exit ends the child without running the exit handlers and static destructors it
        // inherited from the test process.
        _exit(0);
    }
    // The parent's copy of the write end has to go first: while it is open, read never returns 0
    // and the loop below would hang.
    close(pipeFds[1]);
    std::string all;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, got);
    close(pipeFds[0]);
    // The child is waited for after the pipe is drained; waiting first could block for good if the
    // child filled the pipe.
    int status = 0;
    waitpid(child, &status, 0);
    ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    return lines;
}

TEST(Setup, WithoutMulticastRoutesEachFamilysJoinFailureIsShownOnceAfterItsPortLine) {
    struct Case {
        const char* held;  ///< who holds port 123, if anyone
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {nullptr, {kNoMulticastLine, kNoMulticastLine6}},
        {"0.0.0.0", {kPortInUseLine, kNoMulticastLine, kNoMulticastLine6}},
        {"::", {kNoMulticastLine, kPortInUseLine6, kNoMulticastLine6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held != nullptr ? c.held : "port 123 free");
        bool ran = false;
        const auto lines = InEmptyNetwork(
            [&c](RecordingSink& sink) {
                // Declared outside the if so that it holds the port until Init is done. Port 123
                // here belongs to the new namespace, whatever the host runs on it.
                std::unique_ptr<UdpPeer> holder;
                if (c.held != nullptr) holder = std::make_unique<UdpPeer>(c.held, 123);
                FakeResolver resolver;
                CNTPSocket endpoint(TestOptions(resolver, 123));
                endpoint.Init(&sink);
            },
            ran);
        if (!ran) GTEST_SKIP() << "no permission for a network namespace of our own";
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(GetLocalAddress, TakesTheHostNamesFirstAddress) {
    FakeResolver resolver;
    resolver.AddAddress("testhost", "10.1.2.3");
    EndpointOptions options = TestOptions(resolver);
    // The name comes from a worker; a busy machine may start it later than the usual wait.
    options.nameWait = std::chrono::seconds(10);
    CNTPSocket endpoint(options);
    EXPECT_EQ(endpoint.GetLocalAddress(), Address("10.1.2.3"));
}

TEST(GetLocalAddress, ProbesTheRouteWhenTheNameDoesNotResolve) {
    FakeResolver resolver;
    CNTPSocket endpoint(TestOptions(resolver, 0, "127.0.0.3"));
    EXPECT_EQ(endpoint.GetLocalAddress(), Address("127.0.0.1"));
    resolver.hostNameFails = true;
    // A fresh endpoint, because the first may still remember its failed lookup.
    CNTPSocket nameless(TestOptions(resolver, 0, "127.0.0.3"));
    EXPECT_EQ(nameless.GetLocalAddress(), Address("127.0.0.1"));
}

TEST(GetLocalAddress, AFailingNameIsAskedForOncePerMinuteAndNeverWaitedOnForLong) {
    struct Case {
        const char* what;
        bool silent;
    };
    for (const Case& c : {Case{"not found", false}, Case{"silent", true}}) {
        SCOPED_TRACE(c.what);
        FakeResolver resolver;
        resolver.SetSilent(c.silent);
        CNTPSocket endpoint(TestOptions(resolver, 0, "127.0.0.3"));
        // Three calls, as if for three datagrams, share one lookup. Each may wait kNameWaitMs for
        // the name before the probe answers; the 250 ms on top allow for a busy machine.
        for (int datagram = 0; datagram < 3; ++datagram) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(endpoint.GetLocalAddress(), Address("127.0.0.1")) << "the probe's answer";
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kNameWaitMs + 250));
        }
        resolver.SetSilent(false);
        // The lookup runs on a worker and may be counted late, so the test steps until it is; a
        // second lookup would make the count 2.
        EXPECT_TRUE(StepUntil(endpoint, [&resolver] { return resolver.ForwardLookups() == 1; }));
        EXPECT_EQ(resolver.ForwardLookups(), 1);
    }
}

TEST(GetLocalAddress, IsZeroWithoutNameOrRoute) {
    bool ran = false;
    const auto lines = InEmptyNetwork(
        [](RecordingSink& sink) {
            FakeResolver resolver;
            CNTPSocket endpoint(TestOptions(resolver));
            sink.ShowText(std::to_string(endpoint.GetLocalAddress()));
        },
        ran);
    if (!ran) GTEST_SKIP() << "no permission for a network namespace of our own";
    // No name was added and there is no route for the probe, so both ways to an address fail.
    EXPECT_EQ(lines, std::vector<std::string>{"0"});
}

}  // namespace
