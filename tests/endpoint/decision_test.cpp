// SPDX-License-Identifier: GPL-3.0-or-later
// What a datagram means, from its bytes, its sender and the run's requests: every mode,
// the lengths, the own address, the marker, and server messages against the table of
// requests (this run's, an earlier run's, another server's, one already answered, none).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "endpoint/Marker.h"
#include "endpoint/MessageHandling.h"
#include "endpoint/SentRequests.h"
#include "support/WireTimestamp.h"

namespace {

using Action = Decision::Action;
using Clock = SentRequests::Clock;

// The tests also use kRun - 1, so 6 stands for the run before this one.
constexpr unsigned kRun = 7;
// How long a request stays in the table after it was sent. Only the last test moves past it, by
// handing Remember a later time, so nothing here waits ten seconds.
constexpr auto kWindow = std::chrono::seconds(10);

// Turns text into an address, with a numeric scope after "%" where one is given. The check is an
// EXPECT because gtest's ASSERT macros work only in functions that return void; on text that does
// not parse the test fails but runs on with whatever address holds.
NetAddress At(const std::string& text) {
    NetAddress address;
    EXPECT_TRUE(NetAddress::Parse(text, address)) << text;
    return address;
}

/// A datagram of `length` bytes: byte 0 gives version 3 and `mode`, the originate
/// timestamp is `originate`.
std::vector<unsigned char> Message(int mode, int length, NTPTimestamp originate = Wire(1, 2)) {
    // The bytes start as zeros, so fields not set below read as zero. With length 0 the vector is
    // empty and neither write below happens.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length), 0);
    // 0x18 is leap 0 and version 3 with the three mode bits clear, so mode 4 gives 0x1C. A mode
    // above 7 would spill into the version bits.
    if (length > 0) bytes[0] = static_cast<unsigned char>(0x18 | mode);
    // The originate timestamp fills bytes 24 to 31, hence the test for 32. It is copied as it lies
    // in memory, with no change of byte order here.
    if (length >= 32) std::memcpy(bytes.data() + 24, &originate, sizeof originate);
    return bytes;
}

TEST(Decision, EveryModeAndLength) {
    // With an empty table no message can match, so the match is expected to be empty in every
    // case, whatever the action.
    const SentRequests none;
    const NetAddress peer = At("192.0.2.1");
    struct Case {
        int mode;
        int length;
        // Handed to Decide as a flag: the sender's address is the same in every case, so this
        // alone makes the "own" cases differ.
        bool own;
        Action action;
        // The mode to answer in; 0 wherever the action is not Reply.
        int replyMode;
    };
    const Case cases[] = {
        {kModeClient, 48, false, Action::Reply, kModeServer},
        {kModeClient, 52, false, Action::Reply, kModeServer},
        {kModeClient, 68, false, Action::Reply, kModeServer},
        {kModeSymmetricActive, 48, false, Action::Reply, kModeSymmetricPassive},
        {kModeSymmetricActive, 68, false, Action::Reply, kModeSymmetricPassive},
        {kModeBroadcast, 48, false, Action::Report, 0},
        {kModeControl, 52, false, Action::Report, 0},
        {kModeServer, 48, false, Action::Report, 0},
        {kModeReserved, 48, false, Action::Drop, 0},
        {kModeSymmetricPassive, 48, false, Action::Drop, 0},
        {kModePrivate, 48, false, Action::Drop, 0},
        // Other lengths are no NTP, whatever byte 0 says; nothing is read of them.
        {kModeClient, 0, false, Action::NotNTP, 0},
        {kModeClient, 47, false, Action::NotNTP, 0},
        {kModeClient, 49, false, Action::NotNTP, 0},
        {kModeServer, 60, false, Action::NotNTP, 0},
        {kModeClient, 1025, false, Action::NotNTP, 0},
        // From the machine's own address: nothing, of any length.
        {kModeClient, 48, true, Action::Drop, 0},
        {kModeServer, 48, true, Action::Drop, 0},
        {kModeClient, 5, true, Action::Drop, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.length) + " bytes" +
                     (c.own ? ", own" : ""));
        const std::vector<unsigned char> bytes = Message(c.mode, c.length);
        const Decision decision = Decide(bytes.data(), c.length, peer, c.own, none);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.replyMode, c.replyMode);
        EXPECT_FALSE(decision.match.Answers());
    }
}

TEST(Decision, AServerMessageWithTheMarkerIsDropped) {
    NTPTimestamp marked = Wire(1, 0);
    // The marker goes into the fraction half of the originate timestamp, which puts it at byte 28
    // of the datagram.
    std::memcpy(&marked.fraction, kServerMarker, sizeof kServerMarker);
    const std::vector<unsigned char> bytes = Message(kModeServer, 48, marked);
    // The same kind of message without the marker is reported in the test above, so the drop comes
    // from the marker.
    EXPECT_EQ(Decide(bytes.data(), 48, At("192.0.2.1"), false, SentRequests()).action, Action::Drop);
    // The marker is a server's mark only: a broadcast carrying it is reported.
    const std::vector<unsigned char> broadcast = Message(kModeBroadcast, 48, marked);
    EXPECT_EQ(Decide(broadcast.data(), 48, At("192.0.2.1"), false, SentRequests()).action, Action::Report);
}

TEST(Decision, AServerMessageAnswersARequestOfThisRunOnce) {
    const NetAddress server = At("192.0.2.1");
    const NetAddress other = At("192.0.2.2");
    // This and the next timestamp share their seconds and differ only in the fraction, so a match
    // on seconds alone would confuse the two servers.
    const NTPTimestamp toServer = Wire(3900000000U, 1234567);
    const NTPTimestamp toOther = Wire(3900000000U, 7654321);
    const NTPTimestamp earlier = Wire(3899999999U, 42);
    const Clock::time_point now = Clock::now();

    SentRequests sent;
    // The earlier run's request goes to the same server under the same index 0, so only its run
    // and timestamp set it apart from this run's. Begin for kRun must come after it, or it would
    // count as a request of this run.
    sent.Begin(kRun - 1, kWindow);
    sent.Remember(server, earlier, 0, now);
    sent.Begin(kRun, kWindow);
    sent.Remember(server, toServer, 0, now);
    sent.Remember(other, toOther, 1, now);

    struct Case {
        const char* what;
        NetAddress from;
        NTPTimestamp originate;
        int server;  ///< the index it answers; -1: none
    };
    // The order matters: the first case uses up toServer, and the last sends the same answer again
    // and must find nothing.
    const Case cases[] = {
        {"a request of this run", server, toServer, 0},
        {"another server's request", server, toOther, -1},
        {"this run's request, from the wrong host", other, toServer, -1},
        {"a request of an earlier run", server, earlier, -1},
        {"nothing sent", server, Wire(3900000000U, 1234568), -1},
        {"a request already answered", server, toServer, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes = Message(kModeServer, 48, c.originate);
        const Decision decision = Decide(bytes.data(), 48, c.from, false, sent);
        EXPECT_EQ(decision.action, Action::Report);
        EXPECT_EQ(decision.match.server, c.server);
        if (c.server >= 0) {
            EXPECT_EQ(decision.match.run, kRun);
        }
        // Deciding changes nothing; the engine marks the request answered after.
        EXPECT_EQ(Decide(bytes.data(), 48, c.from, false, sent).match.server, c.server);
        // Called for decisions without a match too, and those must leave the table alone: toOther,
        // tried in vain by the second case, still has to be open after the loop.
        sent.Answered(decision.match);
    }
    // Only a server-mode message answers: a broadcast echoing the timestamp does not.
    const std::vector<unsigned char> broadcast = Message(kModeBroadcast, 48, toOther);
    // The broadcast comes before the real answer. As the server message below still finds the
    // request, the mode is what kept the broadcast from matching.
    EXPECT_FALSE(Decide(broadcast.data(), 48, other, false, sent).match.Answers());
    const std::vector<unsigned char> answer = Message(kModeServer, 48, toOther);
    EXPECT_EQ(Decide(answer.data(), 48, other, false, sent).match.server, 1);
}

TEST(Decision, ALinkLocalServerGivenWithoutItsScopeMatchesItsReplies) {
    const NTPTimestamp transmit = Wire(3900000000U, 99);
    SentRequests sent;
    sent.Begin(kRun, kWindow);
    sent.Remember(At("fe80::1"), transmit, 0, Clock::now());
    const std::vector<unsigned char> bytes = Message(kModeServer, 48, transmit);
    // A missing scope loosens only the scope: another host on the same link still does not match.
    EXPECT_FALSE(Decide(bytes.data(), 48, At("fe80::2%1"), false, sent).match.Answers());
    EXPECT_EQ(Decide(bytes.data(), 48, At("fe80::1%1"), false, sent).match.server, 0);

    // Given with a scope, only that scope answers.
    sent.Begin(kRun, kWindow);
    sent.Remember(At("fe80::1%1"), transmit, 0, Clock::now());
    EXPECT_FALSE(Decide(bytes.data(), 48, At("fe80::1%2"), false, sent).match.Answers());
    EXPECT_EQ(Decide(bytes.data(), 48, At("fe80::1%1"), false, sent).match.server, 0);
}

/// `bytes` with `fieldBytes` more: extension fields of a unique identifier and padding, or
/// bytes that are no fields.
std::vector<unsigned char> WithFields(std::vector<unsigned char> bytes, std::size_t fieldBytes, bool whole) {
    // The fields start where the message ends, at byte 48 for the messages used here. Left as
    // zeros, they give a field of type 0 and length 0, which does not parse.
    const std::size_t start = bytes.size();
    bytes.resize(start + fieldBytes, 0);
    if (whole) {
        // One field as long as the rest: type 0x0104, its length.
        bytes[start] = 0x01;
        bytes[start + 1] = 0x04;
        // The length is written high byte first and counts the four header bytes: 100 becomes 0x00
        // 0x64, and 976 becomes 0x03 0xD0. With `whole` set, `fieldBytes` must be at least 4 and
        // fit in 16 bits.
        bytes[start + 2] = static_cast<unsigned char>(fieldBytes >> 8);
        bytes[start + 3] = static_cast<unsigned char>(fieldBytes & 0xFF);
    }
    return bytes;
}

TEST(Decision, ADatagramBeyondTheNtpLengthsIsTakenOnlyAsTheAnswerToAnNtsRequest) {
    const NetAddress server = At("192.0.2.1");
    const NTPTimestamp ntsRequest = Wire(3900000000U, 11);
    const NTPTimestamp plainRequest = Wire(3900000000U, 22);
    SentRequests sent;
    sent.Begin(kRun, kWindow);
    // The state passed last is what makes this an NTS request; the plain one below goes to the
    // same server without it.
    sent.Remember(server, ntsRequest, 0, Clock::now(), NtsRequestState{});
    sent.Remember(server, plainRequest, 1, Clock::now());

    struct Case {
        const char* what;
        int mode;
        NTPTimestamp originate;
        std::size_t fieldBytes;
        bool whole;
        NetAddress from;
        Action action;
        int server;
    };
    // On top of the 48-byte header, 100 bytes make 148, 1024 - 48 make exactly 1024, and the case
    // after that makes 1028. Each refused case changes one thing about the first.
    const Case cases[] = {
        {"an answer to the NTS request", kModeServer, ntsRequest, 100, true, server, Action::Report, 0},
        {"the longest taken", kModeServer, ntsRequest, 1024 - 48, true, server, Action::Report, 0},
        {"one byte longer", kModeServer, ntsRequest, 1024 - 48 + 4, true, server, Action::NotNTP, -1},
        {"fields that do not parse", kModeServer, ntsRequest, 100, false, server, Action::NotNTP, -1},
        {"an answer to a plain request", kModeServer, plainRequest, 100, true, server, Action::NotNTP, -1},
        {"from another host", kModeServer, ntsRequest, 100, true, At("192.0.2.9"), Action::NotNTP, -1},
        {"no server message", kModeBroadcast, ntsRequest, 100, true, server, Action::NotNTP, -1},
        {"answering nothing", kModeServer, Wire(1, 1), 100, true, server, Action::NotNTP, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes = WithFields(Message(c.mode, 48, c.originate), c.fieldBytes, c.whole);
        // The request is never marked answered in this test, so each case, and the plain answer
        // after the loop, meets it still open.
        const Decision decision = Decide(bytes.data(), static_cast<int>(bytes.size()), c.from, false, sent);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.match.server, c.server);
        EXPECT_EQ(decision.match.nts, c.server >= 0);
        // NtsOf gives the state kept with the matched request, and null when the decision matched
        // none.
        EXPECT_EQ(sent.NtsOf(decision.match) != nullptr, c.server >= 0);
    }
    // A plain-length answer to the NTS request is its answer too, to be checked.
    const std::vector<unsigned char> plain = Message(kModeServer, 48, ntsRequest);
    const Decision decision = Decide(plain.data(), 48, server, false, sent);
    EXPECT_EQ(decision.match.server, 0);
    EXPECT_TRUE(decision.match.nts);
}

TEST(Decision, TheTableHoldsEveryRequestUntilItsWindowIsOver) {
    const NetAddress server = At("192.0.2.1");
    const Clock::time_point start = Clock::now();
    constexpr std::uint32_t kRequests = 100000;
    SentRequests sent;
    sent.Begin(kRun, kWindow);
    // The index goes into the fraction, so all 100000 timestamps differ, while all requests leave
    // at one moment and none is past the window.
    for (std::uint32_t i = 0; i < kRequests; ++i) sent.Remember(server, Wire(1, i), static_cast<int>(i), start);
    EXPECT_EQ(sent.Size(), kRequests);
    const std::vector<unsigned char> first = Message(kModeServer, 48, Wire(1, 0));
    // The oldest request is still found, so later ones have not pushed it out.
    EXPECT_EQ(Decide(first.data(), 48, server, false, sent).match.server, 0);

    // A request after the window forgets those that left before it.
    sent.Remember(server, Wire(2, 0), 0, start + kWindow + std::chrono::milliseconds(1));
    // Remember does the forgetting, judged by the time it is given: at 10.001 s all the earlier
    // requests are over and only the new one is left. Decide is given no time, so it cannot tell
    // by itself that a request is too old.
    EXPECT_EQ(sent.Size(), 1U);
    EXPECT_FALSE(Decide(first.data(), 48, server, false, sent).match.Answers());
}

}  // namespace
