// SPDX-License-Identifier: GPL-3.0-or-later
// Which request of a run a server-mode message answers: servers of the test's own on port
// 123 of loopback addresses of their own take the endpoint's requests and send back
// answers that echo this or that request's transmit timestamp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "EndpointFixture.h"

namespace {

constexpr std::size_t kTransmitAt = 40;
constexpr std::size_t kOriginateAt = 24;
constexpr std::size_t kTimestampLength = 8;

/// A server-mode answer (version 3, stratum 2) whose originate, receive and transmit
/// timestamps are the transmit timestamp of `request`.
Datagram AnswerEchoing(const Datagram& request) {
    Datagram answer(48, 0);
    answer[0] = 0x1C;
    answer[1] = 2;
    for (const std::size_t at : {kOriginateAt, kOriginateAt + 8, kTransmitAt})
        std::copy_n(request.begin() + kTransmitAt, kTimestampLength, answer.begin() + static_cast<long>(at));
    return answer;
}

class AnswersTest : public EndpointFixture {
protected:
    explicit AnswersTest(std::size_t queueCapacity = kReportQueueCapacity)
        : EndpointFixture(true, true, nullptr, queueCapacity) {}

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "port 123 needs root";
        EndpointFixture::SetUp();
        ASSERT_TRUE(a.Bound()) << a.error;
        ASSERT_TRUE(b.Bound()) << b.error;
    }

    /// Asks server `index` of the run at `address` and returns the request `server` took;
    /// the clock moves on after each, so no two requests carry the same time.
    Datagram Ask(const char* address, int index, UdpPeer& server) {
        Datagram request;
        EXPECT_TRUE(endpoint.Query(address, index));
        EXPECT_TRUE(PumpUntil([&] { return server.Receive(request); }));
        clock.Advance(std::chrono::milliseconds(250));
        return request;
    }

    /// What the report says `answer`, sent by `from`, answers.
    AnsweredRequest Answered(UdpPeer& from, const Datagram& answer) {
        const int before = sink.messages;
        EXPECT_TRUE(from.SendTo(answer, "127.0.0.1", port));
        EXPECT_TRUE(PumpUntil([&] { return sink.messages == before + 1; }));
        return sink.reported.back().request;
    }

    UdpPeer a{"127.0.0.11", 123};
    UdpPeer b{"127.0.0.12", 123};
};

TEST_F(AnswersTest, AnAnswerCountsForTheServerItCameFromWhenItEchoesARequestSentThere) {
    const unsigned run = 7;
    endpoint.BeginRun(Book(run, {"a.test", "b.test"}));
    const Datagram toA = Ask("127.0.0.11", 0, a);
    const Datagram toB = Ask("127.0.0.12", 1, b);
    Datagram neverSent = toB;
    neverSent[kTransmitAt + 3] ^= 1;

    struct Case {
        const char* what;
        UdpPeer& from;
        const Datagram& echoes;
        int server;
        std::string given;
    };
    const Case cases[] = {
        {"b echoes the request sent to a", b, toA, -1, ""},
        {"a answers its request", a, toA, 0, "a.test"},
        {"a answers it again", a, toA, -1, ""},
        {"b answers its request", b, toB, 1, "b.test"},
        {"a echoes a time no request carried", a, neverSent, -1, ""},
    };
    for (const Case& c : cases) {
        const AnsweredRequest answered = Answered(c.from, AnswerEchoing(c.echoes));
        EXPECT_EQ(answered.server, c.server) << c.what;
        EXPECT_EQ(answered.given, c.given) << c.what;
        EXPECT_EQ(answered.run, c.server < 0 ? 0U : run) << c.what;
    }
}

TEST_F(AnswersTest, ALateAnswerToAnEarlierRunAnswersNoneOfTheNext) {
    endpoint.BeginRun(Book(1, {"a.test"}));
    const Datagram early = Ask("127.0.0.11", 0, a);

    const unsigned second = 2;
    endpoint.BeginRun(Book(second, {"127.0.0.11"}));
    const Datagram late = Ask("127.0.0.11", 0, a);
    EXPECT_EQ(Answered(a, AnswerEchoing(early)).server, -1);
    const AnsweredRequest answered = Answered(a, AnswerEchoing(late));
    EXPECT_EQ(answered.server, 0);
    EXPECT_EQ(answered.run, second);
    EXPECT_EQ(answered.given, "127.0.0.11");
}

TEST_F(AnswersTest, ARequestOutsideARunAnswersNoServerAndIsStillReported) {
    EXPECT_TRUE(endpoint.Query("127.0.0.11"));
    Datagram request;
    ASSERT_TRUE(PumpUntil([&] { return a.Receive(request); }));
    EXPECT_EQ(Answered(a, AnswerEchoing(request)).server, -1);
    EXPECT_EQ(sink.lines.size(), 7U);
}

/// Room for two events between the engine and the report: a burst of datagrams overflows it.
class FloodedAnswersTest : public AnswersTest {
protected:
    FloodedAnswersTest() : AnswersTest(2) {}
};

TEST_F(FloodedAnswersTest, AnswersTheReportLeavesOutUnderAFloodStillCountForTheirRun) {
    const auto book = Book(3, {"a.test", "b.test"});
    endpoint.BeginRun(book);
    const Datagram toA = Ask("127.0.0.11", 0, a);
    const Datagram toB = Ask("127.0.0.12", 1, b);
    // A burst the report cannot keep up with, the two answers at its end and one of them twice.
    Datagram stranger = AnswerEchoing(toA);
    stranger[kTransmitAt + 3] ^= 1;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.SendTo(stranger, "127.0.0.1", port));
    for (const Datagram& answer : {AnswerEchoing(toA), AnswerEchoing(toB), AnswerEchoing(toB)})
        ASSERT_TRUE((answer == AnswerEchoing(toA) ? a : b).SendTo(answer, "127.0.0.1", port));
    const auto leftOutShown = [this] {
        return std::any_of(sink.lines.begin(), sink.lines.end(),
                           [](const std::string& line) { return line.find("not reported") != std::string::npos; });
    };
    ASSERT_TRUE(PumpUntil(leftOutShown));
    WaitForBarrier();
    const auto reportedAnswers = std::count_if(sink.reported.begin(), sink.reported.end(),
                                               [](const ReportedMessage& m) { return m.request.Answers(); });
    EXPECT_LT(reportedAnswers, 2) << "the burst was meant to leave answers out of the report";
    EXPECT_EQ(book->Answers(0), 1U);
    EXPECT_EQ(book->Answers(1), 1U);
    EXPECT_EQ(book->Answers(), 2U);
}

}  // namespace
