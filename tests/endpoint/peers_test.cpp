// SPDX-License-Identifier: GPL-3.0-or-later
// Real NTP peers and port 123: a chronyd server, chronyd and ntpdig as clients, and the
// endpoint querying itself. Every peer is started and stopped here, on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "EndpointFixture.h"
#include "support/ChildProcess.h"
#include "support/Chronyd.h"
#include "support/FakeClock.h"
#include "support/ShiftedNtpServer.h"
#include "support/TextPatterns.h"

namespace {

constexpr const char* kChronydAddress = "127.0.0.2";

/// The offset and round-trip delay of a report's seventh line.
bool OffsetAndDelay(const std::string& line, double& offset, double& delay) {
    return std::sscanf(line.c_str(), "Offset=%lf,Roundtrip delay=%lf", &offset, &delay) == 2;
}

/// The index of the first line of the first report whose first line contains `text`.
std::size_t FindReport(const RecordingSink& sink, const std::string& text) {
    for (std::size_t i = 0; i < sink.lines.size(); ++i)
        if (sink.lines[i].rfind("Msg ", 0) == 0 && sink.lines[i].find(text) != std::string::npos) return i;
    return std::string::npos;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// The offset and its error bound in seconds of an ntpdig line such as
/// "2026-12-17 00:45:00.123456 (+0000) +0.000034 +/- 0.000045 127.0.0.2 s8 no-leap".
bool NtpdigOffset(const std::string& output, double& offset, double& bound) {
    const std::vector<std::string> match = FirstMatch(output, R"(\) ([+-][0-9]+\.[0-9]+) \+/- ([0-9]+\.[0-9]+) )");
    if (match.empty()) return false;
    offset = std::stod(match[1]);
    bound = std::stod(match[2]);
    return true;
}

/// How far apart fine offsets of one clock may lie, in seconds.
constexpr double kFineTolerance = 0.00005;

class PeersTest : public EndpointFixture {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "port 123 needs root";
        EndpointFixture::SetUp();
    }

    /// A second endpoint on port 123, as the program runs, with the test's resolver,
    /// stepped by the test; its own address is `own`, or found when it opens.
    EndpointOptions OnPort123(const char* own = nullptr) {
        EndpointOptions options;
        options.resolver = &resolver;
        options.threads = false;
        if (own != nullptr) options.localAddress = Address(own);
        return options;
    }

    /// What a real chronyd client printed on standard output and on standard error.
    struct ClientOutput {
        std::string output;
        std::string errors;
    };

    /// A real chronyd client (`chronyd -Q`, from 127.0.0.6) asks this endpoint once and
    /// exits; it must do so in time and with status 0.
    ClientOutput AskedByChronydClient() {
        TempDir dir;
        ChildProcess client({"chronyd", "-Q", "-t", "10", "-u", "root", "bindacqaddress 127.0.0.6",
                             "server 127.0.0.1 port " + std::to_string(port) + " iburst maxsamples 1", "cmdport 0",
                             "pidfile " + dir.path() + "/chronyd.pid"});
        EXPECT_TRUE(client.Started());
        EXPECT_TRUE(client.Started() && PumpUntil([&client] { return client.Finished(); }, 15000))
            << client.Output();
        EXPECT_EQ(client.exitCode, 0) << client.Output();
        return {client.Output(), client.Errors()};
    }
};

TEST_F(PeersTest, QueriesARealServerAndReportsItsAnswer) {
    ChronydServer chronyd(kChronydAddress, 123);
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    EXPECT_TRUE(endpoint.Query(kChronydAddress));
    ASSERT_TRUE(PumpUntil([this] { return sink.messages == 1; }));

    ASSERT_EQ(sink.lines.size(), 7U);
    EXPECT_NE(sink.lines[0].find(" 127.0.0.2 Mode: 4(server) LI: 0 VN: 3 Stratum: 8 "), std::string::npos)
        << sink.lines[0];
    EXPECT_NE(sink.lines[2], "Org=Invalid") << "the answer echoes our transmit time";
    double offset = 0, delay = 0;
    ASSERT_TRUE(OffsetAndDelay(sink.lines[6], offset, delay)) << sink.lines[6];
    // Both clocks are this machine's; our timestamps are cut to whole milliseconds.
    EXPECT_LT(std::abs(offset), 0.01);
    EXPECT_GT(delay, -0.005);
    EXPECT_LT(delay, 0.5);
}

TEST_F(PeersTest, FineMeasuresALoopbackChronydAtZeroAsNtpdigDoes) {
    ChronydServer chronyd(kChronydAddress, 123);
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    endpoint.SetFine(true);
    std::vector<double> offsets;
    std::vector<double> delays;
    for (int i = 0; i < 20; ++i) {
        const int before = sink.messages;
        EXPECT_TRUE(endpoint.Query(kChronydAddress));
        ASSERT_TRUE(PumpUntil([&] { return sink.messages == before + 1; }));
        const ReportedMessage& answer = sink.reported.back();
        EXPECT_TRUE(answer.fine);
        EXPECT_GT(answer.figures.delay, 0.0) << answer.lines[6];
        offsets.push_back(answer.figures.offset);
        delays.push_back(answer.figures.delay);
    }
    // ntpdig asks the same server in the same minute; the median of a few takes out a slow one.
    std::vector<double> ntpdigOffsets;
    std::vector<double> ntpdigBounds;
    std::string all;
    for (int i = 0; i < 5; ++i) {
        ChildProcess ntpdig({"ntpdig", "-t", "3", kChronydAddress});
        ASSERT_TRUE(ntpdig.Started());
        ASSERT_TRUE(ntpdig.WaitForExit(15000)) << ntpdig.Output();
        double offset = 0, bound = 0;
        ASSERT_TRUE(NtpdigOffset(ntpdig.Output(), offset, bound)) << ntpdig.Output() << ntpdig.Errors();
        ntpdigOffsets.push_back(offset);
        ntpdigBounds.push_back(bound);
        all += " " + std::to_string(offset) + " +/- " + std::to_string(bound) + ";";
    }
    const double ours = Median(offsets);
    const double theirs = Median(ntpdigOffsets);
    // A build slowed down (sanitizers) stretches the round trip, and an offset can be off
    // by half of it.
    const double tolerance = std::max(kFineTolerance, Median(delays) / 2);
    EXPECT_LT(std::abs(ours), tolerance) << "median of 20 fine offsets";
    // ntpdig stamps its arrivals in user space, some 0.1 ms late, so its offsets lean below
    // zero by half that; ours lies within the bound it gives itself.
    EXPECT_LT(std::abs(ours - theirs), tolerance + Median(ntpdigBounds))
        << "ours " << ours << " s, ntpdig's" << all;
}

TEST_F(PeersTest, FineMeasuresAServer50MillisecondsAheadTo01Millisecond) {
    ShiftedNtpServer ahead("127.0.0.5", 123, std::chrono::milliseconds(50));
    ASSERT_TRUE(ahead.Running()) << ahead.Error();
    endpoint.SetFine(true);
    std::vector<double> offsets;
    std::vector<double> delays;
    for (int i = 0; i < 9; ++i) {
        const int before = sink.messages;
        EXPECT_TRUE(endpoint.Query("127.0.0.5"));
        ASSERT_TRUE(PumpUntil([&] { return sink.messages == before + 1; }));
        offsets.push_back(sink.reported.back().figures.offset);
        delays.push_back(sink.reported.back().figures.delay);
    }
    // Within 0.1 ms; a build slowed down (sanitizers) may stretch the round trip, and an
    // offset can be off by half of it, the bound NTP itself gives.
    EXPECT_NEAR(Median(offsets), 0.050, std::max(0.0001, Median(delays) / 2)) << "median delay " << Median(delays);
}

TEST_F(PeersTest, QueriesARealServerOverIPv6ByItsAddressBareOrInBrackets) {
    ChronydServer chronyd("::1", 123);
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    for (const char* server : {"::1", "[::1]"}) {
        SCOPED_TRACE(server);
        const int before = sink.messages;
        EXPECT_TRUE(endpoint.Query(server));
        ASSERT_TRUE(PumpUntil([&] { return sink.messages == before + 1; }));
        const ReportedMessage& answer = sink.reported.back();
        EXPECT_NE(answer.lines[0].find(" ::1 Mode: 4(server) LI: 0 VN: 3 Stratum: 8 "), std::string::npos)
            << answer.lines[0];
        EXPECT_NE(answer.lines[2], "Org=Invalid") << "the answer echoes our transmit time";
        // The same rules as over IPv4: one clock, timestamps cut to whole milliseconds.
        EXPECT_LT(std::abs(answer.figures.offset), 0.01);
        EXPECT_GT(answer.figures.delay, -0.005);
        EXPECT_LT(answer.figures.delay, 0.5);
    }
}

TEST_F(PeersTest, QueriesFromARandomPortWhenPort123IsTaken) {
    ChronydServer chronyd(kChronydAddress, 123);
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    RecordingSink sink;
    CNTPSocket unbound(OnPort123());  // port 123 on every address collides with chronyd's 127.0.0.2:123
    unbound.Init(&sink);
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines[0], kPortInUseLine);
    sink.lines.clear();
    EXPECT_TRUE(unbound.Query(kChronydAddress));
    ASSERT_TRUE(StepUntil(unbound, [&sink] { return sink.messages == 1; }));
    EXPECT_NE(sink.lines[0].find(" 127.0.0.2 Mode: 4(server) "), std::string::npos) << sink.lines[0];
}

TEST_F(PeersTest, ARealChronydClientAcceptsOurAnswer) {
    const ClientOutput client = AskedByChronydClient();
    EXPECT_NE(client.output.find("System clock wrong by"), std::string::npos) << client.output;
    const std::size_t report = FindReport(sink, " 127.0.0.6 Mode: 3(client) ");
    ASSERT_NE(report, std::string::npos) << "the request was reported";
}

TEST_F(PeersTest, ARealChronydClientFindsOurFineAnswersRightToTheMicrosecond) {
    endpoint.SetFine(true);
    const ClientOutput client = AskedByChronydClient();
    const std::string output = client.output + client.errors;
    const std::vector<std::string> match = FirstMatch(output, R"(System clock wrong by (-?[0-9.]+) seconds)");
    ASSERT_FALSE(match.empty()) << output;
    EXPECT_LT(std::abs(std::stod(match[1])), kFineTolerance) << output;
}

TEST_F(PeersTest, ARealNtpdigAcceptsOurAnswerOnPort123OfEitherFamily) {
    struct Case {
        std::vector<std::string> ntpdig;
        const char* portLine;  ///< the line that says the port of its family is taken
        const char* client;    ///< ntpdig's address as the report shows it
    };
    const Case cases[] = {
        {{"ntpdig", "-t", "3", "127.0.0.1"}, kPortInUseLine, " 127.0.0.1 Mode: 3(client) "},
        {{"ntpdig", "-6", "-t", "3", "::1"}, kPortInUseLine6, " ::1 Mode: 3(client) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        RecordingSink sink;
        CNTPSocket server(OnPort123("127.0.0.9"));  // so ntpdig's 127.0.0.1 is another host
        ASSERT_TRUE(server.Init(&sink));
        ASSERT_TRUE(std::find(sink.lines.begin(), sink.lines.end(), c.portLine) == sink.lines.end())
            << "port 123 is held by another program";

        ChildProcess ntpdig(c.ntpdig);
        ASSERT_TRUE(ntpdig.Started());
        ASSERT_TRUE(StepUntil(server, [&ntpdig] { return ntpdig.Finished(); }, 15000)) << ntpdig.Output();
        EXPECT_EQ(ntpdig.exitCode, 0) << ntpdig.Output();
        EXPECT_NE(ntpdig.Output().find(" s14 "), std::string::npos) << ntpdig.Output();
        const std::size_t report = FindReport(sink, c.client);
        ASSERT_NE(report, std::string::npos);
        EXPECT_EQ(sink.lines[report + 2], "Org=Invalid");
    }
}

TEST_F(PeersTest, QueryStampsTheRequestWhenItLeaves) {
    UdpPeer server("127.0.0.3", 123);
    ASSERT_TRUE(server.Bound()) << server.error;
    ScopedTimeZone utc("UTC0");
    resolver.AddAddress("slow.example", "127.0.0.3");
    resolver.onLookup = [this] { clock.Set(2010, 3, 15, 8, 30, 47, 750); };
    EndpointOptions options = OnPort123();
    options.port = 0;
    options.clock = &clock;
    CNTPSocket client(options);
    RecordingSink clientSink;
    ASSERT_TRUE(client.Init(&clientSink));

    EXPECT_TRUE(client.Query("slow.example"));
    Datagram request;
    ASSERT_TRUE(StepUntil(client, [&] { return server.Receive(request); }));
    const Datagram leftAt = {0xCF, 0x48, 0x6E, 0xB7, 0xBF, 0xFF, 0xFF, 0x22};
    Datagram expected = {0x1B, 14, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'L', 'O', 'C', 'L'};
    expected.insert(expected.end(), leftAt.begin(), leftAt.end());
    expected.insert(expected.end(), 16, 0);
    ASSERT_EQ(request.size(), 48U);
    EXPECT_EQ(Datagram(request.begin(), request.begin() + 40), expected) << "read after the name was resolved";
    // The transmit timestamp is the same millisecond, with random bits below it.
    EXPECT_EQ(Datagram(request.begin() + 40, request.begin() + 44), Datagram(leftAt.begin(), leftAt.begin() + 4));
    const std::uint32_t fraction = static_cast<std::uint32_t>(request[44]) << 24 | request[45] << 16 |
                                   request[46] << 8 | request[47];
    EXPECT_EQ(fraction / 4294967U, 750U);
}

TEST_F(PeersTest, AFineRequestIsStampedToTheNanosecondWithRandomBitsBelowThePrecision) {
    UdpPeer server("127.0.0.3", 123);
    ASSERT_TRUE(server.Bound()) << server.error;
    EndpointOptions options = OnPort123();
    options.port = 0;
    options.clock = &clock;
    options.fine = true;
    clock.Set(2010, 3, 15, 8, 30, 47, 750);
    CNTPSocket client(options);
    RecordingSink clientSink;
    ASSERT_TRUE(client.Init(&clientSink));
    // Outside a run nothing is answered, so nothing keeps two requests' random bits apart:
    // of a few requests of one reading, some differ.
    std::set<std::uint32_t> fractions;
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(client.Query("127.0.0.3"));
        Datagram request;
        ASSERT_TRUE(StepUntil(client, [&] { return server.Receive(request); }));
        ASSERT_EQ(request.size(), 48U);
        // The reference is the reading at full resolution: .750 is 0xC0000000.
        EXPECT_EQ(Datagram(request.begin() + 16, request.begin() + 24),
                  (Datagram{0xCF, 0x48, 0x6E, 0xB7, 0xC0, 0x00, 0x00, 0x00}));
        EXPECT_EQ(Datagram(request.begin() + 40, request.begin() + 44), (Datagram{0xCF, 0x48, 0x6E, 0xB7}));
        const std::uint32_t fraction = static_cast<std::uint32_t>(request[44]) << 24 | request[45] << 16 |
                                       request[46] << 8 | request[47];
        // Only the bits below the clock's precision (finer than a microsecond here) differ.
        EXPECT_EQ(fraction >> 12, 0xC0000U) << std::hex << fraction;
        fractions.insert(fraction);
    }
    EXPECT_GT(fractions.size(), 1U) << "requests of one reading carry different transmit timestamps";
}

TEST_F(PeersTest, QueryOfADottedAddressResolvesNothing) {
    UdpPeer server("127.0.0.3", 123);
    ASSERT_TRUE(server.Bound()) << server.error;
    const int before = resolver.ForwardLookups();
    EXPECT_TRUE(endpoint.Query("127.0.0.3"));
    Datagram request;
    ASSERT_TRUE(PumpUntil([&] { return server.Receive(request); }));
    EXPECT_EQ(request.size(), 48U);
    EXPECT_EQ(resolver.ForwardLookups(), before);
}

TEST_F(PeersTest, ANameIsResolvedOncePerRunAndItsRequestsLeaveInOrder) {
    UdpPeer server("127.0.0.3", 123);
    ASSERT_TRUE(server.Bound()) << server.error;
    resolver.AddAddress("ntp.example", "127.0.0.3");
    resolver.SetSilent(true);
    const int before = resolver.ForwardLookups();  // the machine's own name
    endpoint.BeginRun(Book(1, {}, 1000));
    // Both ticks come while the name is still on its way: one lookup serves both.
    EXPECT_TRUE(endpoint.Query("ntp.example"));
    EXPECT_TRUE(endpoint.Query("ntp.example"));
    resolver.SetSilent(false);
    Datagram first, second;
    ASSERT_TRUE(PumpUntil([&] { return server.Receive(first); }));
    ASSERT_TRUE(PumpUntil([&] { return server.Receive(second); }));
    EXPECT_TRUE(endpoint.Query("ntp.example"));
    Datagram third;
    EXPECT_TRUE(PumpUntil([&] { return server.Receive(third); })) << "a name resolved in this run is sent to at once";
    EXPECT_EQ(resolver.ForwardLookups(), before + 1);

    endpoint.BeginRun(Book(1, {}, 1000));
    EXPECT_TRUE(endpoint.Query("ntp.example"));
    ASSERT_TRUE(PumpUntil([&] { return server.Receive(third); }));
    EXPECT_EQ(resolver.ForwardLookups(), before + 2) << "a new run asks again";
    EXPECT_EQ(sink.lines.size(), 0U) << sink.lines.front();
}

TEST_F(PeersTest, ANameOfBothFamiliesIsAskedAtTheAddressTheResolverGivesFirst) {
    UdpPeer server4("127.0.0.3", 123), server6("::1", 123);
    ASSERT_TRUE(server4.Bound()) << server4.error;
    ASSERT_TRUE(server6.Bound()) << server6.error;
    struct Case {
        const char* name;
        std::vector<const char*> addresses;  ///< in the resolver's order
        bool overIPv6;
    };
    const Case cases[] = {
        {"six-first.example", {"::1", "127.0.0.3"}, true},
        {"four-first.example", {"127.0.0.3", "::1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* address : c.addresses) resolver.AddAddress(c.name, address);
        EXPECT_TRUE(endpoint.Query(c.name));
        Datagram request;
        UdpPeer& expected = c.overIPv6 ? server6 : server4;
        UdpPeer& other = c.overIPv6 ? server4 : server6;
        ASSERT_TRUE(PumpUntil([&] { return expected.Receive(request); }));
        EXPECT_EQ(request.size(), 48U);
        EXPECT_FALSE(other.Receive(request, nullptr, 50));
    }
}

TEST_F(PeersTest, OnPort123ItQueriesItselfAndReportsBothSides) {
    RecordingSink sink;
    CNTPSocket server(OnPort123("127.0.0.9"));
    ASSERT_TRUE(server.Init(&sink));
    EXPECT_TRUE(server.Query("127.0.0.1"));
    ASSERT_TRUE(StepUntil(server, [&sink] { return sink.messages == 2; }));
    EXPECT_NE(sink.lines[0].find(" 127.0.0.1 Mode: 3(client) "), std::string::npos) << sink.lines[0];
    EXPECT_NE(sink.lines[7].find(" 127.0.0.1 Mode: 4(server) "), std::string::npos) << sink.lines[7];
}

}  // namespace
