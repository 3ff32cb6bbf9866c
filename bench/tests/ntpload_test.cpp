// SPDX-License-Identifier: GPL-3.0-or-later
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "InFlight.h"
#include "LoadOptions.h"
#include "LoadRun.h"
#include "Percentiles.h"
#include "Wire.h"
#include "platform/AddressText.h"

namespace {

TEST(NearestRank, PicksTheSampleAtTheRoundedUpRank) {
    std::vector<std::int64_t> tenSamples;
    for (int i = 1; i <= 10; ++i) tenSamples.push_back(i);
    std::vector<std::int64_t> twoHundred;
    for (int i = 1; i <= 200; ++i) twoHundred.push_back(i);
    const std::vector<std::int64_t> one{7};
    const std::vector<std::int64_t> none;

    struct Case {
        const std::vector<std::int64_t>& samples;
        int percent;
        std::int64_t expected;
    };
    const Case cases[] = {
        {tenSamples, 0, 1},    {tenSamples, 50, 5},  {tenSamples, 51, 6},   {tenSamples, 90, 9},
        {tenSamples, 99, 10},  {tenSamples, 100, 10}, {twoHundred, 50, 100}, {twoHundred, 99, 198},
        {twoHundred, 100, 200}, {one, 1, 7},          {one, 99, 7},          {none, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestRank(c.samples, c.percent), c.expected)
            << c.samples.size() << " samples, p" << c.percent;
}

TEST(Summarise, SortsFirstAndReportsTheLargestAsMax) {
    std::vector<std::int64_t> samples{90, 10, 100, 30, 20, 50, 40, 80, 60, 70};
    const LatencySummary summary = Summarise(samples);
    EXPECT_EQ(summary.p50, 50);
    EXPECT_EQ(summary.p90, 90);
    EXPECT_EQ(summary.p99, 100);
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

    const char* bad[] = {"--port=0",   "--port=65536",  "--window=0",   "--count=-1", "--rate=0",
                         "--rate=abc", "--duration=0",  "--target=host", "--label=a b", "--timeout=0",
                         "--speed=1",  "plain",         "--count"};
    for (const char* argument : bad) {
        LoadOptions ignored;
        const char* argv[] = {"ntpload", argument};
        EXPECT_FALSE(ParseLoadOptions(2, argv, ignored, error)) << argument;
    }
}

/// Answers client requests on 127.0.0.2 the way a server does, leaving out every
/// `dropEvery`-th one, until stopped.
class EchoServer {
public:
    explicit EchoServer(int dropEvery) : m_dropEvery(dropEvery) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = SocketAddress("127.0.0.2", 0);
        bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoServer() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }

    unsigned short port = 0;

private:
    void Serve() {
        int received = 0;
        while (!m_stop) {
            pollfd readable{m_fd, POLLIN, 0};
            if (poll(&readable, 1, 10) <= 0) continue;
            unsigned char packet[68];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (recvfrom(m_fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &length) < 48) continue;
            if (m_dropEvery > 0 && ++received % m_dropEvery == 0) continue;
            packet[0] = 0x1C;
            std::memcpy(packet + 24, packet + 40, 8);
            sendto(m_fd, packet, 48, 0, reinterpret_cast<const sockaddr*>(&from), length);
        }
    }

    int m_fd = -1;
    int m_dropEvery;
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

TEST(RunLoad, RefusesASourceAddressItCannotBind) {
    LoadOptions options;
    options.source = "192.0.2.1";
    LoadResult result;
    std::string error;
    EXPECT_FALSE(RunLoad(options, result, error));
    EXPECT_NE(error.find("bind"), std::string::npos) << error;
}

}  // namespace
