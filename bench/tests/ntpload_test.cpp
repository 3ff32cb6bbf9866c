// SPDX-License-Identifier: GPL-3.0-or-later
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "InFlight.h"
#include "LoadOptions.h"
#include "LoadRun.h"
#include "Percentiles.h"
#include "Senders.h"
#include "Wire.h"
#include "platform/AddressText.h"
#include "platform/NetAddress.h"

namespace {

TEST(NearestRank, PicksTheSampleAtTheRoundedUpRank) {
    std::vector<std::int64_t> tenSamples;
    for (int i = 1; i <= 10; ++i) tenSamples.push_back(i);
    std::vector<std::int64_t> twoHundred;
    for (int i = 1; i <= 200; ++i) twoHundred.push_back(i);
    std::vector<std::int64_t> twoThousand;
    for (int i = 1; i <= 2000; ++i) twoThousand.push_back(i);
    const std::vector<std::int64_t> one{7};
    const std::vector<std::int64_t> none;

    struct Case {
        const std::vector<std::int64_t>& samples;
        int perMille;
        std::int64_t expected;
    };
    const Case cases[] = {
        {tenSamples, 0, 1},       {tenSamples, 500, 5},     {tenSamples, 510, 6},      {tenSamples, 900, 9},
        {tenSamples, 990, 10},    {tenSamples, 1000, 10},   {twoHundred, 500, 100},    {twoHundred, 990, 198},
        {twoHundred, 999, 200},   {twoHundred, 1000, 200},  {twoThousand, 990, 1980},  {twoThousand, 999, 1998},
        {one, 10, 7},             {one, 999, 7},            {none, 500, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestRank(c.samples, c.perMille), c.expected)
            << c.samples.size() << " samples, " << c.perMille << " per mille";
}

TEST(Summarise, SortsFirstAndReportsTheLargestAsMax) {
    std::vector<std::int64_t> samples{90, 10, 100, 30, 20, 50, 40, 80, 60, 70};
    const LatencySummary summary = Summarise(samples);
    EXPECT_EQ(summary.p50, 50);
    EXPECT_EQ(summary.p90, 90);
    EXPECT_EQ(summary.p99, 100);
    EXPECT_EQ(summary.p999, 100);
    EXPECT_EQ(summary.max, 100);

    std::vector<std::int64_t> empty;
    const LatencySummary nothing = Summarise(empty);
    EXPECT_EQ(nothing.p50, 0);
    EXPECT_EQ(nothing.max, 0);
}

TEST(InFlight, KeysRiseStrictlyEvenWhenTheClockStandsStillOrStepsBack) {
    InFlight waiting;
    EXPECT_EQ(waiting.NextKey(1000), 1000u);
    EXPECT_EQ(waiting.NextKey(1000), 1001u);
    EXPECT_EQ(waiting.NextKey(500), 1002u);
    EXPECT_EQ(waiting.NextKey(5000), 5000u);
}

TEST(InFlight, AnAnswerIsMatchedOnceAndUnknownKeysAreRefused) {
    InFlight waiting;
    waiting.Add(11, 100);
    waiting.Add(12, 200);
    std::int64_t sent = 0;
    EXPECT_FALSE(waiting.Take(99, sent));
    ASSERT_TRUE(waiting.Take(12, sent));
    EXPECT_EQ(sent, 200);
    EXPECT_FALSE(waiting.Take(12, sent));
    EXPECT_EQ(waiting.Size(), 1u);
}

TEST(InFlight, ExpiryCountsOnlyUnansweredRequestsOlderThanTheCutoff) {
    InFlight waiting;
    for (std::uint64_t key = 1; key <= 5; ++key) waiting.Add(key, static_cast<std::int64_t>(key) * 100);
    std::int64_t sent = 0;
    ASSERT_TRUE(waiting.Take(1, sent));
    ASSERT_TRUE(waiting.Take(3, sent));

    EXPECT_EQ(waiting.Expire(400), 1u);  // 2; 1 and 3 were answered, 4 is not older
    EXPECT_EQ(waiting.Size(), 2u);
    std::int64_t oldest = 0;
    ASSERT_TRUE(waiting.Oldest(oldest));
    EXPECT_EQ(oldest, 400);
    EXPECT_FALSE(waiting.Take(2, sent));  // an answer after expiry is a stray
    EXPECT_EQ(waiting.Expire(10000), 2u);
    EXPECT_FALSE(waiting.Oldest(oldest));
}

constexpr std::int64_t kSecond = 1000000000;

TEST(Senders, TakeTurnsAndMoveOnOneAfterAnotherToAddressesNotUsedBefore) {
    const Senders steady(4, 0, 60);
    const Senders moving(4, 10, 60);
    const Senders one(1, 0, 60);

    struct Case {
        const Senders& senders;
        std::uint64_t request;
        std::int64_t elapsed;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {one, 0, 0, 0},
        {one, 7, 50 * kSecond, 0},
        {steady, 0, 0, 0},
        {steady, 3, 0, 3},
        {steady, 5, 59 * kSecond, 1},
        // Every 10 s each sender moves: sender 3 at 2.5 s past, 2 at 5, 1 at 7.5, 0 at 10.
        {moving, 0, 0, 0},
        {moving, 3, 2 * kSecond, 3},
        {moving, 3, 3 * kSecond, 4 + 3},
        {moving, 1, 7 * kSecond, 1},
        {moving, 1, 8 * kSecond, 4 + 1},
        {moving, 4, 9 * kSecond, 0},
        {moving, 4, 10 * kSecond, 4},
        {moving, 2, 25 * kSecond, 12 + 2},
        // The last moves, and a request sent late keeps the last address.
        {moving, 3, 60 * kSecond, 24 + 3},
        {moving, 0, 60 * kSecond, 24},
        {moving, 3, 90 * kSecond, 24 + 3},
        {moving, 0, -kSecond, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.senders.For(c.request, c.elapsed), c.expected)
            << "request " << c.request << " at " << c.elapsed / kSecond << " s";
    EXPECT_EQ(one.Span(), 1u);
    EXPECT_EQ(steady.Span(), 4u);
    EXPECT_EQ(moving.Span(), 28u);  // seven addresses each: the first and six moves
}

TEST(Senders, AnAddressPastTheFirstCarriesAcrossBytesAndStopsAtTheFamilysLastAddress) {
    struct Case {
        const char* first;
        std::uint64_t steps;
        const char* expected;  ///< nullptr: past the last address
    };
    const Case cases[] = {
        {"127.0.1.1", 0, "127.0.1.1"},
        {"127.0.1.1", 999, "127.0.4.232"},
        {"127.0.255.255", 1, "127.1.0.0"},
        {"255.255.255.254", 1, "255.255.255.255"},
        {"255.255.255.254", 2, nullptr},
        {"fd00:7::1", 999, "fd00:7::3e8"},
        {"fd00:7::ffff:ffff:ffff:ffff", 1, "fd00:7:0:1::"},
        {"fd00::1", 0x100000000ULL, "fd00::1:0:1"},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", 1, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", 2, nullptr},
    };
    for (const Case& c : cases) {
        LoadOptions options;
        options.source = c.first;
        NetAddress address;
        EXPECT_EQ(AddressPast(FirstSource(options), c.steps, address), c.expected != nullptr)
            << c.first << " + " << c.steps;
        if (c.expected != nullptr) {
            EXPECT_EQ(address.Text(), c.expected) << c.first << " + " << c.steps;
        }
    }
}

TEST(Wire, AServerEchoOfTheRequestGivesBackItsTransmitTimestamp) {
    unsigned char packet[kRequestLength];
    const std::uint64_t transmit = 0xE8A1B2C3D4E5F607ULL;
    FillRequest(packet, transmit);
    EXPECT_EQ(packet[0], 0x1B);
    const unsigned char expected[8] = {0xE8, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07};
    EXPECT_EQ(std::memcmp(packet + 40, expected, 8), 0);
    for (int i = 1; i < 40; ++i) EXPECT_EQ(packet[i], 0) << "byte " << i;

    std::uint64_t originate = 0;
    EXPECT_FALSE(AnswerKey(packet, sizeof packet, originate)) << "a client request is no answer";

    unsigned char answer[68] = {};
    answer[0] = 0x1C;
    std::memcpy(answer + 24, packet + 40, 8);
    ASSERT_TRUE(AnswerKey(answer, 48, originate));
    EXPECT_EQ(originate, transmit);
    EXPECT_TRUE(AnswerKey(answer, 68, originate));
    EXPECT_FALSE(AnswerKey(answer, 47, originate));
}

TEST(LoadOptions, ReadsBothSpellingsAndRefusesBadValues) {
    LoadOptions options;
    std::string error;
    const char* good[] = {"ntpload", "--target", "127.0.0.2", "--port=10123", "--window", "64",
                          "--count=500", "--duration", "2.5", "--timeout", "20", "--label", "chronyd"};
    ASSERT_TRUE(ParseLoadOptions(13, good, options, error)) << error;
    EXPECT_EQ(options.target, "127.0.0.2");
    EXPECT_EQ(options.port, 10123);
    EXPECT_EQ(options.window, 64u);
    EXPECT_EQ(options.count, 500u);
    EXPECT_DOUBLE_EQ(options.duration, 2.5);
    EXPECT_EQ(options.timeoutMs, 20);
    EXPECT_EQ(options.label, "chronyd");

    EXPECT_EQ(options.senders, 1u);
    EXPECT_FALSE(ManySources(options));

    const char* bad[] = {"--port=0",        "--port=65536",     "--window=0",      "--count=-1",   "--rate=0",
                         "--rate=abc",      "--duration=0",     "--target=host",   "--label=a b",  "--timeout=0",
                         "--speed=1",       "plain",            "--count",         "--senders=0",  "--senders=65537",
                         "--renew=0",       "--renew=-1",       "--target=::1",    "--source=fd00::1%lo",
                         "--target=127.1", "--target=[::1]"};
    for (const char* argument : bad) {
        LoadOptions ignored;
        const char* argv[] = {"ntpload", argument};
        EXPECT_FALSE(ParseLoadOptions(2, argv, ignored, error)) << argument;
    }
}

TEST(LoadOptions, SendersMustNotRunPastTheLastAddress) {
    struct Case {
        const char* source;
        const char* senders;
        const char* renew;
        bool accepted;
    };
    // 10 s: 40 senders that move every second use 11 addresses each.
    const Case cases[] = {
        {"127.0.0.3", "40", nullptr, true},
        {"127.0.1.0", "40", "1", true},
        {"255.255.255.216", "40", nullptr, true},
        {"255.255.255.217", "40", nullptr, false},
        {"255.255.254.72", "40", "1", true},  // 440 addresses, the last 255.255.255.255
        {"255.255.254.73", "40", "1", false},
        {"fd00:7::1", "1000", nullptr, true},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fe48", "40", "1", true},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fe49", "40", "1", false},
    };
    for (const Case& c : cases) {
        LoadOptions options;
        std::string error;
        const char* target = std::strchr(c.source, ':') != nullptr ? "::1" : "127.0.0.1";
        std::vector<const char*> argv{"ntpload", "--duration=10", "--target", target, "--source", c.source,
                                      "--senders", c.senders};
        if (c.renew != nullptr) argv.insert(argv.end(), {"--renew", c.renew});
        EXPECT_EQ(ParseLoadOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.accepted)
            << c.source << " with " << c.senders << " senders: " << error;
        if (c.accepted) {
            EXPECT_TRUE(ManySources(options));
        }
    }
}

/// Answers client requests on `address` (127.0.0.2 unless told) the way a server does,
/// leaving out every `dropEvery`-th one, until stopped.
class EchoServer {
public:
    explicit EchoServer(int dropEvery, const char* address = "127.0.0.2") : m_dropEvery(dropEvery) {
        NetAddress local;
        NetAddress::Parse(address, local);
        m_fd = socket(local.Family(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
        bind(m_fd, local.Sockaddr(), local.Length());
        port = BoundPort(m_fd);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoServer() {
        Stop();
        close(m_fd);
    }

    unsigned short port = 0;

    /// How many requests came from each source address, once stopped.
    std::map<std::string, int> Sources() {
        Stop();
        return m_sources;
    }

private:
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    void Serve() {
        int received = 0;
        while (!m_stop) {
            pollfd readable{m_fd, POLLIN, 0};
            if (poll(&readable, 1, 10) <= 0) continue;
            unsigned char packet[68];
            NetAddress from;
            socklen_t length = NetAddress::kCapacity;
            if (recvfrom(m_fd, packet, sizeof packet, 0, from.Sockaddr(), &length) < 48) continue;
            ++m_sources[from.Text()];
            if (m_dropEvery > 0 && ++received % m_dropEvery == 0) continue;
            packet[0] = 0x1C;
            std::memcpy(packet + 24, packet + 40, 8);
            sendto(m_fd, packet, 48, 0, from.Sockaddr(), length);
        }
    }

    int m_fd = -1;
    int m_dropEvery;
    std::map<std::string, int> m_sources;  ///< written by the server's thread until it stops
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

LoadOptions AgainstEcho(const EchoServer& server) {
    LoadOptions options;
    options.target = "127.0.0.2";
    options.port = server.port;
    options.source = "127.0.0.3";
    options.duration = 30;
    options.timeoutMs = 200;
    return options;
}

TEST(RunLoad, ClosedLoopGetsEveryAnswerAndCountsTheDroppedOnesLost) {
    struct Case {
        int dropEvery;
        unsigned window;
        std::uint64_t answered;
        std::uint64_t lost;
    };
    const Case cases[] = {{0, 1, 300, 0}, {0, 16, 300, 0}, {25, 1, 288, 12}, {25, 16, 288, 12}};
    for (const Case& c : cases) {
        EchoServer server(c.dropEvery);
        LoadOptions options = AgainstEcho(server);
        options.window = c.window;
        options.count = 300;
        LoadResult result;
        std::string error;
        ASSERT_TRUE(RunLoad(options, result, error)) << error;
        EXPECT_EQ(result.sent, 300u) << "window " << c.window << ", dropping every " << c.dropEvery;
        EXPECT_EQ(result.answered, c.answered) << "window " << c.window << ", dropping every " << c.dropEvery;
        EXPECT_EQ(result.lost, c.lost) << "window " << c.window << ", dropping every " << c.dropEvery;
        EXPECT_EQ(result.stray, 0u);
        EXPECT_GT(result.latency.p50, 0);
        EXPECT_LE(result.latency.p50, result.latency.p99);
        EXPECT_LE(result.latency.p99, result.latency.max);
    }
}

TEST(RunLoad, OpenLoopSendsRateTimesDurationAndStopsWithNothingAnswering) {
    EchoServer server(0);
    LoadOptions options = AgainstEcho(server);
    options.rate = 2000;
    options.duration = 0.25;
    LoadResult result;
    std::string error;
    ASSERT_TRUE(RunLoad(options, result, error)) << error;
    EXPECT_EQ(result.sent, 500u);
    EXPECT_EQ(result.answered + result.lost, 500u);

    LoadOptions silent = AgainstEcho(server);
    silent.port = static_cast<unsigned short>(server.port + 1);
    silent.rate = 1000;
    silent.duration = 0.1;
    ASSERT_TRUE(RunLoad(silent, result, error)) << error;
    EXPECT_EQ(result.sent, 100u);
    EXPECT_EQ(result.answered, 0u);
    EXPECT_EQ(result.lost, 100u);
}

TEST(RunLoad, ManySendersTakeTurnsAndGetTheirAnswers) {
    for (const unsigned window : {1u, 8u}) {
        EchoServer server(0);
        LoadOptions options = AgainstEcho(server);
        options.source = "127.0.10.1";
        options.senders = 4;
        options.window = window;
        options.count = 40;
        LoadResult result;
        std::string error;
        ASSERT_TRUE(RunLoad(options, result, error)) << error;
        EXPECT_EQ(result.answered, 40u) << "window " << window;
        EXPECT_EQ(result.lost, 0u) << "window " << window;
        const std::map<std::string, int> expected{
            {"127.0.10.1", 10}, {"127.0.10.2", 10}, {"127.0.10.3", 10}, {"127.0.10.4", 10}};
        EXPECT_EQ(server.Sources(), expected) << "window " << window;
    }
}

// IPv6, from one socket address and from a wildcard socket naming its source in each
// datagram (one sender that moves on rarely: still the many-sources path).
TEST(RunLoad, AnIPv6TargetIsLoadedFromAnIPv6Source) {
    for (const double renew : {0.0, 1000.0}) {
        EchoServer server(0, "::1");
        LoadOptions options = AgainstEcho(server);
        options.target = "::1";
        options.source = "::1";
        options.renew = renew;
        options.count = 20;
        LoadResult result;
        std::string error;
        ASSERT_TRUE(RunLoad(options, result, error)) << error;
        EXPECT_EQ(result.answered, 20u) << "renew " << renew;
        EXPECT_EQ(server.Sources(), (std::map<std::string, int>{{"::1", 20}})) << "renew " << renew;
    }
}

TEST(RunLoad, RefusesASourceAddressItCannotBind) {
    for (const unsigned senders : {1u, 4u}) {
        LoadOptions options;
        options.source = "192.0.2.1";
        options.senders = senders;
        LoadResult result;
        std::string error;
        EXPECT_FALSE(RunLoad(options, result, error)) << senders << " senders";
        EXPECT_NE(error.find("bind"), std::string::npos) << error;
    }
}

}  // namespace
