// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>

#include "EndpointFixture.h"
#include "support/EndpointTestAccess.h"
#include "support/FakeClock.h"
#include "support/TextPatterns.h"
#include "time/NTPClock.h"

namespace {

using ReceiveTest = EndpointFixture;

Datagram Bytes(const Datagram& d, std::size_t from, std::size_t length) {
    return Datagram(d.begin() + static_cast<long>(from), d.begin() + static_cast<long>(from + length));
}

struct ModeCase {
    int mode;
    bool reported;
    int replyByte0;  ///< -1: no reply
};

TEST_F(ReceiveTest, DispatchesEachModeToReportAndReply) {
    const ModeCase cases[] = {
        {0, false, -1}, {1, true, 0x1A}, {2, false, -1}, {3, true, 0x1C},
        {4, true, -1},  {5, true, -1},   {6, true, -1},  {7, false, -1},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::size_t linesBefore = sink.lines.size();
        const int messagesBefore = sink.messages;
        Deliver(Header(static_cast<unsigned char>(0x20 | c.mode)));  // version 4

        EXPECT_EQ(sink.lines.size() - linesBefore, c.reported ? 7U : 0U);
        EXPECT_EQ(sink.messages - messagesBefore, c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_NE(sink.lines[linesBefore].find(" 127.0.0.3 Mode: " + std::to_string(c.mode) + "("),
                      std::string::npos)
                << sink.lines[linesBefore];
        }
        Datagram reply;
        const bool replied = ReplyToPeer(reply);
        EXPECT_EQ(replied, c.replyByte0 >= 0);
        if (replied) {
            ASSERT_EQ(reply.size(), 48U);
            EXPECT_EQ(reply[0], c.replyByte0);
        }
    }
}

struct LengthCase {
    std::size_t length;
    const char* line;  ///< the one line shown, or nullptr
    bool reported;
};

TEST_F(ReceiveTest, OnlyNTPLengthsAreTakenAndEveryOtherLengthIsNonNTPData) {
    const LengthCase cases[] = {
        {0, "Non NTP data received", false},    {1, "Non NTP data received", false},
        {47, "Non NTP data received", false},   {49, "Non NTP data received", false},
        {60, "Non NTP data received", false},   {1000, "Non NTP data received", false},
        {1024, "Non NTP data received", false}, {48, nullptr, true},
        {52, nullptr, true},                    {68, nullptr, true},
        {1025, "Non NTP data received", false}, {1500, "Non NTP data received", false},
        {4000, "Non NTP data received", false},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.length);
        const std::size_t linesBefore = sink.lines.size();
        Deliver(Header(0x1B, c.length));
        const std::size_t shown = sink.lines.size() - linesBefore;
        Datagram reply;
        const bool replied = ReplyToPeer(reply);
        if (c.reported) {
            EXPECT_EQ(shown, 7U);
            ASSERT_TRUE(replied);
            EXPECT_EQ(reply.size(), 48U) << "replies never carry an authenticator";
        } else {
            EXPECT_EQ(shown, c.line ? 1U : 0U);
            if (c.line && shown == 1) {
                EXPECT_EQ(sink.lines.back(), c.line);
            }
            EXPECT_FALSE(replied);
        }
    }
    EXPECT_EQ(sink.messages, 3);
}

/// The machine's own address is the peer's.
class OwnPeerTest : public EndpointFixture {
protected:
    OwnPeerTest() : EndpointFixture(true, false, kPeerAddress) {}
};

TEST_F(OwnPeerTest, DropsEverythingFromTheMachinesOwnAddress) {
    for (std::size_t length : {0, 20, 48, 52, 68, 500}) {
        Deliver(Header(0x1B, length));
        Datagram reply;
        EXPECT_FALSE(ReplyToPeer(reply)) << length;
    }
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(sink.messages, 0);
    EXPECT_EQ(OwnAddress(), Address(kPeerAddress));
}

TEST_F(ReceiveTest, ServerMessagesWithTheMarkerAreIgnored) {
    struct MarkerCase {
        unsigned char fraction[4];
        bool reported;
    };
    const MarkerCase cases[] = {
        {{'H', 'R', 'L', 'T'}, false},
        {{'H', 'R', 'L', 'U'}, true},
        {{0x7F, 0xFF, 0xFF, 0x6C}, true},  // 500 ms as our own requests write it
        {{0, 0, 0, 0}, true},
    };
    for (const MarkerCase& c : cases) {
        Datagram message = Header(0x1C);
        std::memcpy(message.data() + 28, c.fraction, 4);
        const int before = sink.messages;
        Deliver(message);
        EXPECT_EQ(sink.messages - before, c.reported ? 1 : 0) << int(c.fraction[3]);
    }
    EXPECT_NE(0x48524C54U % 4294967U, 0U);
}

TEST_F(ReceiveTest, TheIPv6SocketReportsAndAnswersLikeTheIPv4One) {
    const unsigned short port6 = EndpointTestAccess::Port6(endpoint);
    ASSERT_NE(port6, 0) << "no IPv6 socket";
    UdpPeer peer6("::1");
    ASSERT_TRUE(peer6.Bound()) << peer6.error;
    for (const ModeCase& c : {ModeCase{3, true, 0x1C}, ModeCase{1, true, 0x1A}, ModeCase{5, true, -1}}) {
        SCOPED_TRACE(c.mode);
        const int before = sink.messages;
        ASSERT_TRUE(peer6.SendTo(Header(static_cast<unsigned char>(0x18 | c.mode)), "::1", port6));
        ASSERT_TRUE(PumpUntil([&] { return sink.messages == before + 1; }));
        EXPECT_NE(sink.lines[sink.lines.size() - 7].find(" ::1 Mode: " + std::to_string(c.mode) + "("),
                  std::string::npos)
            << sink.lines[sink.lines.size() - 7];
        EXPECT_EQ(sink.reported.back().sender.Port(), peer6.Port());
        Datagram reply;
        const bool replied = PumpUntil([&] { return peer6.Receive(reply); }, c.replyByte0 >= 0 ? 5000 : 100);
        EXPECT_EQ(replied, c.replyByte0 >= 0);
        if (replied) {
            ASSERT_EQ(reply.size(), 48U);
            EXPECT_EQ(reply[0], c.replyByte0);
            EXPECT_EQ(Bytes(reply, 24, 8), Bytes(Header(0x1B), 40, 8)) << "originate is the request's transmit";
        }
    }
    ASSERT_TRUE(peer6.SendTo(Datagram(3, 0), "::1", port6));
    ASSERT_TRUE(PumpUntil([&] { return !sink.lines.empty() && sink.lines.back() == kNotNTPLine; }));
}

/// Room for four events between the engine and the report.
class SmallQueueTest : public EndpointFixture {
protected:
    SmallQueueTest() : EndpointFixture(true, false, nullptr, 4) {}
};

TEST_F(SmallQueueTest, AFloodTheReportCannotKeepUpWithIsAnsweredInFullAndWhatIsLeftOutIsSaid) {
    WaitForBarrier();
    constexpr int kFlood = 10;
    for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(peer.SendTo(Header(0x1B), "127.0.0.1", port));
    ASSERT_TRUE(peer.SendTo(Datagram(5, 'x'), "127.0.0.1", port));
    // The engine alone, while the report stands still: every request is answered.
    int replies = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (Datagram reply; replies < kFlood && std::chrono::steady_clock::now() < deadline;) {
        EndpointTestAccess::StepEngine(endpoint, 10);
        while (ReplyToPeer(reply)) ++replies;
    }
    EXPECT_EQ(replies, kFlood);

    // The report catches up with the four it had room for; then, though nothing more
    // arrives, it says how many it left out, before what comes after them.
    EndpointTestAccess::CatchUp(endpoint);
    EXPECT_EQ(sink.messages, 4);
    EndpointTestAccess::StepEngine(endpoint, 0);
    EndpointTestAccess::CatchUp(endpoint);
    ASSERT_EQ(sink.lines.size(), 4 * 7 + 1U);
    EXPECT_EQ(sink.lines.back(), "7 messages not reported: the report could not keep up");
    Deliver(Header(0x1D));
    EXPECT_EQ(sink.reported[3].number + 1, sink.reported[4].number) << "numbers run on without a gap";
    EXPECT_NE(sink.lines[4 * 7 + 1].find(" 127.0.0.3 Mode: 5(broadcast) "), std::string::npos);
}

/// The machine's own IPv6 address is ::1.
class OwnIPv6Test : public EndpointFixture {
protected:
    OwnIPv6Test() : endpoint6(Options6()) {}
    EndpointOptions Options6() {
        EndpointOptions options = Options(true, false, "127.0.0.1");
        options.localAddress6 = Net("::1");
        return options;
    }
    void SetUp() override {
        EndpointFixture::SetUp();
        ASSERT_TRUE(endpoint6.Init(&sink6));
    }
    CNTPSocket endpoint6;
    RecordingSink sink6;
};

TEST_F(OwnIPv6Test, DropsEverythingFromTheMachinesOwnIPv6Address) {
    UdpPeer peer6("::1");
    ASSERT_TRUE(peer6.Bound()) << peer6.error;
    const unsigned short port6 = EndpointTestAccess::Port6(endpoint6);
    for (std::size_t length : {0, 48, 68}) ASSERT_TRUE(peer6.SendTo(Header(0x1B, length), "::1", port6));
    // A broadcast from an IPv4 peer, read after them, marks the end.
    ASSERT_TRUE(barrier.SendTo(Header(0x1D), "127.0.0.1", BoundPort(endpoint6.m_hSocket)));
    ASSERT_TRUE(StepUntil(endpoint6, [this] { return sink6.messages == 1; }));
    endpoint6.RunOnce(50);
    EXPECT_EQ(sink6.lines.size(), 7U) << "only the barrier's report";
    Datagram reply;
    EXPECT_FALSE(peer6.Receive(reply));
}

/// The endpoint reading the machine's clock for every timestamp, as when the kernel gives
/// no stamps.
class UnstampedReceiveTest : public EndpointFixture {
protected:
    UnstampedReceiveTest() : EndpointFixture(false) {}
};

/// The same with a clock the test sets.
class ClockReceiveTest : public EndpointFixture {
protected:
    ClockReceiveTest() : EndpointFixture(false, true) {}
};

/// Seconds since 1900 of the 64-bit timestamp at `at` in `packet`.
double TimestampAt(const Datagram& packet, std::size_t at) {
    std::uint32_t words[2];
    std::memcpy(words, packet.data() + at, sizeof words);
    return CNTPTime(ntohl(words[0]), ntohl(words[1])).m_time;
}

/// Sends `datagram` from `peer`, leaves the endpoint alone for `busyMs`, then steps it
/// until it has reported it. The clock reading when it was sent is returned.
double SendWhileBusy(CNTPSocket& endpoint, UdpPeer& peer, const Datagram& datagram, unsigned short port,
                     RecordingSink& sink, int busyMs) {
    const double sentAt = CNTPClock().Now().m_time;
    EXPECT_TRUE(peer.SendTo(datagram, "127.0.0.1", port));
    std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
    const int before = sink.messages;
    EXPECT_TRUE(StepUntil(endpoint, [&] { return sink.messages > before; }));
    return sentAt;
}

TEST_F(ReceiveTest, TheReceiveTimeIsTheArrivalNotWhenTheBusyLoopGotToIt) {
    WaitForBarrier();
    const double sentAt = SendWhileBusy(endpoint, peer, Header(0x1B), port, sink, 300);
    Datagram reply;
    ASSERT_TRUE(PumpUntil([this, &reply] { return ReplyToPeer(reply); }));
    EXPECT_LT(std::abs(TimestampAt(reply, 32) - sentAt), 0.1) << "receive time";
    EXPECT_GE(TimestampAt(reply, 40) - TimestampAt(reply, 32), 0.25) << "transmit is read when it leaves";

    // A server's answer that waited likewise: T4 is its arrival, so the delay stays small.
    Datagram answer = Header(0x1C);
    const NTPBuffer now = BuildClientRequest(CNTPClock().Now());
    for (std::size_t at : {24, 32, 40}) std::memcpy(answer.data() + at, now.data() + 40, 8);
    SendWhileBusy(endpoint, peer, answer, port, sink, 300);
    double offset = 0, delay = 1;
    ASSERT_EQ(std::sscanf(sink.lines.back().c_str(), "Offset=%lf,Roundtrip delay=%lf", &offset, &delay), 2);
    EXPECT_LT(delay, 0.1) << sink.lines.back();
}

TEST_F(UnstampedReceiveTest, WithoutKernelStampsTheReceiveTimeIsTheClockBeforeTheRead) {
    WaitForBarrier();
    const double sentAt = SendWhileBusy(endpoint, peer, Header(0x1B), port, sink, 300);
    Datagram reply;
    ASSERT_TRUE(PumpUntil([this, &reply] { return ReplyToPeer(reply); }));
    EXPECT_GE(TimestampAt(reply, 32) - sentAt, 0.25);
}

TEST_F(ClockReceiveTest, ReplyEchoesTheRequestAndLeavesBeforeTheReportsLookups) {
    ScopedTimeZone utc("UTC0");
    // The report's first lookup of a new address takes two seconds; the reply is gone by then.
    resolver.onLookup = [this] { clock.Set(2010, 3, 15, 8, 30, 47, 750); };
    Datagram request = Header(0x23, 68);  // version 4, with an authenticator
    const Datagram transmit = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
    std::memcpy(request.data() + 40, transmit.data(), 8);

    ASSERT_TRUE(peer.SendTo(request, "127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([this] { return sink.messages == 1; }));
    Datagram reply;
    ASSERT_TRUE(peer.Receive(reply, nullptr, 2000));
    ASSERT_EQ(reply.size(), 48U);

    const Datagram receivedAt = {0xCF, 0x48, 0x6E, 0xB5, 0x7F, 0xFF, 0xFF, 0x6C};
    EXPECT_EQ(Bytes(reply, 0, 16),
              (Datagram{0x1C, 14, 1, 0xF8, 0, 0, 0, 0, 0, 0, 0, 0, 'L', 'O', 'C', 'L'}));
    EXPECT_EQ(Bytes(reply, 16, 8), receivedAt) << "reference is the receive time";
    EXPECT_EQ(Bytes(reply, 24, 8), transmit) << "originate is the request's transmit, byte for byte";
    EXPECT_EQ(Bytes(reply, 32, 8), receivedAt);
    EXPECT_EQ(Bytes(reply, 40, 8), receivedAt) << "transmit is read when the reply leaves, before the report";
    EXPECT_EQ(sink.lines[5], "Sys=2010/03/15 08:30:45.500") << "T4 is the arrival, not when the report was made";
}

TEST_F(ReceiveTest, RealClockTransmitIsNeverBeforeReceive) {
    Deliver(Header(0x1B));
    Datagram reply;
    ASSERT_TRUE(ReplyToPeer(reply));
    auto word = [&reply](std::size_t at) {
        std::uint32_t w;
        std::memcpy(&w, reply.data() + at, 4);
        return static_cast<std::uint64_t>(ntohl(w));
    };
    EXPECT_GE((word(40) << 32) | word(44), (word(32) << 32) | word(36));
}

TEST_F(ReceiveTest, AFineReplyCarriesTheArrivalStampTheClockAtSendingAndTheMeasuredPrecision) {
    endpoint.SetFine(true);
    Deliver(Header(0x1B));
    Datagram reply;
    ASSERT_TRUE(ReplyToPeer(reply));
    // The last report is the barrier's; the one before it the request's.
    ASSERT_GE(sink.reported.size(), 2U);
    const ReportedMessage request = sink.reported[sink.reported.size() - 2];
    ASSERT_NE(request.lines[0].find(" Mode: 3(client) "), std::string::npos) << request.lines[0];
    ASSERT_TRUE(request.fine);
    auto word = [&reply](std::size_t at) {
        std::uint32_t w;
        std::memcpy(&w, reply.data() + at, 4);
        return static_cast<std::uint64_t>(ntohl(w));
    };
    // The receive time is the kernel's arrival stamp to the nanosecond, the T4 of its report.
    const NTPTimestamp arrival = EncodeReading(request.arrival, true);
    EXPECT_EQ(word(32), ntohl(arrival.seconds));
    EXPECT_EQ(word(36), ntohl(arrival.fraction));
    EXPECT_EQ(word(16) << 32 | word(20), word(32) << 32 | word(36)) << "reference = receive";
    const std::uint64_t received = word(32) << 32 | word(36);
    const std::uint64_t transmitted = word(40) << 32 | word(44);
    EXPECT_GE(transmitted, received);
    EXPECT_LT(transmitted - received, std::uint64_t{1} << 32) << "sent within a second of its arrival";
    // A Linux clock reads in well under a microsecond; the precision says so.
    const auto precision = static_cast<std::int8_t>(reply[3]);
    EXPECT_LE(precision, -20);
    EXPECT_GE(precision, -29);
    // The lines of a fine message show microseconds.
    EXPECT_TRUE(MatchesWhole(request.lines[5], R"(Sys=\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6})")) << request.lines[5];
    EXPECT_TRUE(MatchesWhole(request.lines[6], R"(Offset=-?\d+\.\d{6},Roundtrip delay=-?\d+\.\d{6})"))
        << request.lines[6];

    // Back to whole milliseconds: the reply is as it always was.
    endpoint.SetFine(false);
    Deliver(Header(0x1B));
    ASSERT_TRUE(ReplyToPeer(reply));
    EXPECT_EQ(static_cast<std::int8_t>(reply[3]), -8);
    EXPECT_EQ(word(36) % 4294967U, 0U);
    EXPECT_EQ(word(44) % 4294967U, 0U);
    EXPECT_FALSE(sink.reported.back().fine);
}

TEST_F(ReceiveTest, ASecondMessageFromTheSamePeerResolvesNothing) {
    Deliver(Header(0x1D));
    // The lookups run on workers, which on a busy machine may ask after the report is made.
    auto askedOnceEach = [this] {
        const std::vector<std::string> asked = resolver.ReverseLookups();
        return asked.size() == 2 && std::count(asked.begin(), asked.end(), kPeerAddress) == 1 &&
               std::count(asked.begin(), asked.end(), kBarrierAddress) == 1;
    };
    ASSERT_TRUE(PumpUntil(askedOnceEach)) << resolver.ReverseLookups().size() << " lookups";
    Deliver(Header(0x1D));
    Deliver(Header(0x1D));
    // Only the barrier's own reports happened meanwhile, and their names are cached too.
    EXPECT_TRUE(askedOnceEach()) << resolver.ReverseLookups().size() << " lookups";
    EXPECT_EQ(EndpointTestAccess::Cache(endpoint).Entries().size(), 2U) << "peer and barrier; a reference of 0.0.0.0 is not looked up";
}

TEST_F(ClockReceiveTest, ABatchFromNewSendersIsAnsweredInFullBeforeAnyReportAndStampedWhenItLeaves) {
    ScopedTimeZone utc("UTC0");
    ASSERT_TRUE(WaitForBarrierName()) << "the barrier's name is known before the resolver falls silent";
    resolver.SetSilent(true);
    // Every lookup asked for moves the clock on 20 ms, as a slow resolver would.
    resolver.onAsk = [this] { clock.Advance(std::chrono::milliseconds(20)); };
    constexpr int kSenders = static_cast<int>(kReceiveBatch);
    std::vector<std::unique_ptr<UdpPeer>> senders;
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(std::make_unique<UdpPeer>("127.0.2." + std::to_string(i + 1)));
        ASSERT_TRUE(senders.back()->Bound()) << senders.back()->error;
        Datagram request = Header(0x1B);
        request[1] = 3;
        const unsigned char reference[4] = {198, 51, 100, static_cast<unsigned char>(i + 1)};  // new too
        std::memcpy(request.data() + 12, reference, 4);
        ASSERT_TRUE(senders.back()->SendTo(request, "127.0.0.1", port));
    }
    // Whenever a report is made, every reply must have left already.
    int repliesAtFirstReport = -1;
    std::vector<Datagram> replies(kSenders);
    auto collect = [&] {
        int count = 0;
        for (int i = 0; i < kSenders; ++i)
            if (!replies[i].empty() || senders[i]->Receive(replies[i])) ++count;
        return count;
    };
    const NTPTimestamp batchSentAt = EncodeTimestamp(CNTPClock(clock).Now());
    sink.onMessage = [&] {
        if (repliesAtFirstReport < 0) repliesAtFirstReport = collect();
    };
    ASSERT_TRUE(PumpUntil([this] { return sink.messages == kSenders; }, 10000)) << sink.messages;
    EXPECT_EQ(repliesAtFirstReport, kSenders);
    ASSERT_EQ(collect(), kSenders);
    for (const Datagram& reply : replies) {
        ASSERT_EQ(reply.size(), 48U);
        EXPECT_EQ(std::memcmp(reply.data() + 40, &batchSentAt, 8), 0) << "transmit is the clock when the batch left";
        EXPECT_EQ(std::memcmp(reply.data() + 32, &batchSentAt, 8), 0) << "unstamped, received when it was read";
    }
}

TEST_F(ReceiveTest, ASilentResolverNeverHoldsUpAnswersAndALateNameIsUsedOnceItComes) {
    using namespace std::chrono;
    ASSERT_TRUE(WaitForBarrierName()) << "the barrier's name is known before the resolver falls silent";
    resolver.AddName(kPeerAddress, "peer.example");
    resolver.SetSilent(true);

    // The margin is for a loaded machine; what it rules out is a wait on the resolver.
    const milliseconds bound(kNameWaitMs + 250);
    auto answeredWithin = [&](UdpPeer& from, const Datagram& request) {
        const auto sent = steady_clock::now();
        Datagram reply;
        if (!from.SendTo(request, "127.0.0.1", port) || !PumpUntil([&] { return from.Receive(reply); })) return false;
        return steady_clock::now() - sent < bound;
    };
    Datagram request = Header(0x1B);
    request[1] = 3;
    std::memcpy(request.data() + 12, "\xC6\x33\x64\x07", 4);  // reference 198.51.100.7, new too
    EXPECT_TRUE(answeredWithin(peer, request));
    for (int i = 0; i < 100; ++i) {
        UdpPeer other("127.0.1." + std::to_string(i + 1));
        ASSERT_TRUE(other.Bound()) << other.error;
        EXPECT_TRUE(answeredWithin(other, Header(0x1B))) << "sender " << i;
    }
    ASSERT_TRUE(PumpUntil([this] { return sink.messages == 101; }));
    EXPECT_NE(sink.lines[0].find(" 127.0.0.3 Mode: 3(client) "), std::string::npos) << sink.lines[0];

    // The name comes once the worker that was stuck on it returns; each message until then
    // shows the address, and the first one after it the name.
    resolver.SetSilent(false);
    bool named = false;
    const auto deadline = steady_clock::now() + seconds(10);
    while (!named && steady_clock::now() < deadline) {
        Deliver(Header(0x1B));
        named = sink.lines[sink.lines.size() - 7].find(" peer.example Mode: 3(client) ") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

TEST_F(ReceiveTest, ABurstThatArrivesWhileBusyIsHandledInFull) {
    if (geteuid() != 0) GTEST_SKIP() << "a queue above the system's limit needs privilege";
    constexpr int kBurst = 3000;
    for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(peer.SendTo(Header(0x1D), "127.0.0.1", port));
    EXPECT_TRUE(PumpUntil([this] { return sink.messages == kBurst; }, 20000)) << sink.messages;
}

}  // namespace
