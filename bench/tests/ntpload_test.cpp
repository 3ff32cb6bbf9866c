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
    constexpr std::uint32_t first = 0x7F000A00;  // 127.0.10.0
    const Senders steady(first, 4, 0, 60);
    const Senders moving(first, 4, 10, 60);
    const Senders one(first, 1, 0, 60);

    struct Case {
        const Senders& senders;
        std::uint64_t request;
        std::int64_t elapsed;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {one, 0, 0, first},
        {one, 7, 50 * kSecond, first},
        {steady, 0, 0, first},
        {steady, 3, 0, first + 3},
        {steady, 5, 59 * kSecond, first + 1},
        // Every 10 s each sender moves: sender 3 at 2.5 s past, 2 at 5, 1 at 7.5, 0 at 10.
        {moving, 0, 0, first},
        {moving, 3, 2 * kSecond, first + 3},
        {moving, 3, 3 * kSecond, first + 4 + 3},
        {moving, 1, 7 * kSecond, first + 1},
        {moving, 1, 8 * kSecond, first + 4 + 1},
        {moving, 4, 9 * kSecond, first},
        {moving, 4, 10 * kSecond, first + 4},
        {moving, 2, 25 * kSecond, first + 12 + 2},
        // The last moves, and a request sent late keeps the last address.
        {moving, 3, 60 * kSecond, first + 24 + 3},
        {moving, 0, 60 * kSecond, first + 24},
        {moving, 3, 90 * kSecond, first + 24 + 3},
        {moving, 0, -kSecond, first},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.senders.For(c.request, c.elapsed), c.expected)
            << "request " << c.request << " at " << c.elapsed / kSecond << " s";
    EXPECT_EQ(one.Span(), 1u);
    EXPECT_EQ(steady.Span(), 4u);
    EXPECT_EQ(moving.Span(), 28u);  // seven addresses each: the first and six moves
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

    const char* bad[] = {"--port=0",   "--port=65536",  "--window=0",    "--count=-1",    "--rate=0",
                         "--rate=abc", "--duration=0",  "--target=host", "--label=a b",   "--timeout=0",
                         "--speed=1",  "plain",         "--count",       "--senders=0",   "--senders=65537",
                         "--renew=0",  "--renew=-1"};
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
    };
    for (const Case& c : cases) {
        LoadOptions options;
        std::string error;
        std::vector<const char*> argv{"ntpload", "--duration=10", "--source", c.source, "--senders", c.senders};
        if (c.renew != nullptr) argv.insert(argv.end(), {"--renew", c.renew});
        EXPECT_EQ(ParseLoadOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.accepted)
            << c.source << " with " << c.senders << " senders: " << error;
        if (c.accepted) {
            EXPECT_TRUE(ManySources(options));
        }
    }
}

/// Answers client requests on 127.0.0.2 the way a server does, leaving out every
/// `dropEvery`-th one, until stopped.
class EchoServer {
public:
    explicit EchoServer(int dropEvery) : m_dropEvery(dropEvery) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const NetAddress address = NetAddress::V4(inet_addr("127.0.0.2"));
        bind(m_fd, address.Sockaddr(), address.Length());
        port = BoundPort(m_fd);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoServer() {
        Stop();
        close(m_fd);
    }

    unsigned short port = 0;

    /// How many requests came from each source address (host byte order), once stopped.
    std::map<std::uint32_t, int> Sources() {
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
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (recvfrom(m_fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &length) < 48) continue;
            ++m_sources[ntohl(from.sin_addr.s_addr)];
            if (m_dropEvery > 0 && ++received % m_dropEvery == 0) continue;
            packet[0] = 0x1C;
            std::memcpy(packet + 24, packet + 40, 8);
            sendto(m_fd, packet, 48, 0, reinterpret_cast<const sockaddr*>(&from), length);
        }
    }

    int m_fd = -1;
    int m_dropEvery;
    std::map<std::uint32_t, int> m_sources;  ///< written by the server's thread until it stops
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
        const std::map<std::uint32_t, int> expected{
            {0x7F000A01, 10}, {0x7F000A02, 10}, {0x7F000A03, 10}, {0x7F000A04, 10}};
        EXPECT_EQ(server.Sources(), expected) << "window " << window;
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
