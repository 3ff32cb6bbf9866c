// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ntp/NTPPacket.h"
#include "support/FakeClock.h"
#include "time/NTPClock.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Sent(const NTPBuffer& buffer) { return Bytes(buffer.begin(), buffer.begin() + kNTPHeaderLength); }

// Nothing checks the range, so from + length must stay within the buffer. The furthest use here is
// 48 + 20 = 68.
Bytes Slice(const NTPBuffer& buffer, int from, int length) {
    return Bytes(buffer.begin() + from, buffer.begin() + from + length);
}

// The whole seconds of this instant are 0xCF486EB5 on the wire, which is why that word recurs in
// the expected bytes. Only the milliseconds vary between callers.
CNTPTime ClockAt(int ms) {
    FakeClock clock(2010, 3, 15, 8, 30, 45, ms);
    return CNTPClock(clock).Now();
}

// Byte 0 is 0x1B, binary 00 011 011: leap indicator 0, version 3, mode 3 for a client. The
// fraction of both timestamps is 500 x 4294967 = 2147483500 = 0x7FFFFF6C, slightly below the exact
// half 0x80000000.
TEST(ClientRequest, IsByteExactForTheExampleInstant) {
    const NTPBuffer request = BuildClientRequest(ClockAt(500));
    const Bytes expected = {
        0x1B, 0x0E, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x4C, 0x4F, 0x43, 0x4C,
        0xCF, 0x48, 0x6E, 0xB5, 0x7F, 0xFF, 0xFF, 0x6C,  // reference
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // originate, receive
        0xCF, 0x48, 0x6E, 0xB5, 0x7F, 0xFF, 0xFF, 0x6C,  // transmit
    };
    EXPECT_EQ(Sent(request), expected);
    EXPECT_EQ(Slice(request, 48, 20), Bytes(20, 0)) << "the unsent tail stays zero";
}

struct FractionCase {
    int ms;
    std::uint32_t fraction;
};

// The result for 1 and 2 ms is one millisecond lower than the clock was set to. A double near
// 3.4e9 moves in steps of 2^-21 s, so .001 is held as 2097 steps, about .00099993, and truncates
// to 0 ms; .002 likewise gives 1 ms, or 4294967. The value for 500 ms is exact, and .999 is held
// slightly high, so both keep their count.
TEST(ClientRequest, TransmitFractionIsTruncatedMillisecondsTimes4294967) {
    for (const FractionCase& c : {FractionCase{0, 0}, {1, 0}, {2, 0x00418937}, {500, 0x7FFFFF6C},
                                  {999, 999U * 4294967U}}) {
        const NTPBuffer request = BuildClientRequest(ClockAt(c.ms));
        std::uint32_t word = 0;
        // Bytes 40 to 47 hold the transmit timestamp, and its fraction is the second word. Copying
        // the bytes avoids reading an integer through a pointer that may not be aligned for it.
        std::memcpy(&word, request.data() + 44, 4);
        EXPECT_EQ(ntohl(word), c.fraction) << c.ms;
    }
}

/// A received request with the given first byte and a transmit timestamp of `transmit`.
NTPPacket Request(std::uint8_t byte0, const Bytes& transmit) {
    unsigned char bytes[48] = {};
    bytes[0] = byte0;
    // This byte and the next differ from the 0x0E and 0x01 a reply carries in the same places, so
    // a reply that took them over from the request would fail.
    bytes[1] = 3;
    bytes[2] = 0xFA;
    std::memset(bytes + 16, 0xAB, 24);  // reference, originate, receive: never copied
    // Copies exactly 8 bytes, so every transmit value passed in must have at least that many.
    std::memcpy(bytes + 40, transmit.data(), 8);
    return ReadPacket(bytes);
}

struct ReplyCase {
    std::uint8_t requestByte0;
    std::uint8_t replyByte0;
    Bytes transmit;
};

// The request decides only the mode and the originate field. For example 0x23, version 4 and mode
// 3, is answered with 0x1C, version 3 and mode 4, while symmetric active 0x19 gets 0x1A. A leap
// indicator of 3 in 0xE3 is not carried over either.
TEST(Reply, CarriesVersion3TheAnsweringModeAndTheEchoedTransmit) {
    const CNTPTime received = ClockAt(500);
    const CNTPTime transmitted = ClockAt(750);
    const Bytes receivedWire = {0xCF, 0x48, 0x6E, 0xB5, 0x7F, 0xFF, 0xFF, 0x6C};
    // The fraction is 750 x 4294967 = 3221225250 = 0xBFFFFF22. It differs from the receive time's,
    // so swapping the two arguments would show.
    const Bytes transmittedWire = {0xCF, 0x48, 0x6E, 0xB5, 0xBF, 0xFF, 0xFF, 0x22};
    const ReplyCase cases[] = {
        {0x1B, 0x1C, {0xCF, 0x48, 0x6E, 0xB4, 0x01, 0x02, 0x03, 0x04}},  // v3 client
        {0x23, 0x1C, {0xE0, 0, 0, 0, 0, 0, 0, 1}},                      // v4 client
        {0xE3, 0x1C, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // LI 3, v4 client, odd time
        {0x0B, 0x1C, {0, 0, 0, 0, 0, 0, 0, 0}},                          // v1 client, zero transmit
        {0x19, 0x1A, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}},  // symmetric active
        {0x21, 0x1A, {0, 0, 0, 1, 0, 0, 0, 0}},                          // v4 symmetric active
    };
    for (const ReplyCase& c : cases) {
        // The mask passes only the mode from the expected byte. The version and leap bits must
        // come from BuildReply itself, so the check of byte 0 below still tests them.
        const NTPBuffer reply = BuildReply(received, transmitted, Request(c.requestByte0, c.transmit), c.replyByte0 & 7);
        SCOPED_TRACE(c.requestByte0);
        EXPECT_EQ(Slice(reply, 0, 16), (Bytes{c.replyByte0, 0x0E, 0x01, 0xF8, 0, 0, 0, 0, 0, 0, 0, 0, 0x4C, 0x4F,
                                              0x43, 0x4C}));
        EXPECT_EQ(Slice(reply, 16, 8), receivedWire) << "reference equals receive";
        EXPECT_EQ(Slice(reply, 24, 8), c.transmit) << "originate is the request's transmit, byte for byte";
        EXPECT_EQ(Slice(reply, 32, 8), receivedWire);
        EXPECT_EQ(Slice(reply, 40, 8), transmittedWire);
        EXPECT_EQ(Slice(reply, 48, 20), Bytes(20, 0));
    }
}

// The byte splits into 2 bits of leap indicator, 3 of version and 3 of mode: 0x1C is 00 011 100
// and 0xE3 is 11 100 011. The second value has its top bit set, so a sign-extending shift would
// show in the leap indicator.
TEST(Header, ByteZeroFields) {
    EXPECT_EQ(Mode(0x1C), 4);
    EXPECT_EQ(LeapIndicator(0x1C), 0);
    EXPECT_EQ(VersionNumber(0x1C), 3);
    EXPECT_EQ(Mode(0xE3), 3);
    EXPECT_EQ(LeapIndicator(0xE3), 3);
    EXPECT_EQ(VersionNumber(0xE3), 4);
}

TEST(Header, OnlyTheThreeNTPLengthsCount) {
    // Starts below zero so that a negative length is covered as well; it must not count as an NTP
    // message.
    for (int length = -1; length <= 1100; ++length)
        EXPECT_EQ(IsNTPLength(length), length == 48 || length == 52 || length == 68) << length;
}

// An all-ones fraction counts as a full second, so 5 seconds with it read as exactly 6.0. Read as
// signed, 0xFFFFFFFF seconds would become -1 and the short value 0x80000000 would become -32768.
// The exponents, by contrast, are signed: 0xFA is -6, and 2^-6 is 0.015625.
TEST(Header, DecodesFieldsUnsignedAndExact) {
    EXPECT_EQ(DecodeTimestamp({htonl(5), htonl(0xFFFFFFFF)}).m_time, 6.0);
    EXPECT_EQ(DecodeTimestamp({htonl(0xFFFFFFFF), htonl(0xFFFFFFFF)}).m_time, 4294967296.0);
    EXPECT_EQ(DecodeShortFixed(htonl(0x80000000)), 32768.0);
    EXPECT_EQ(DecodeShortFixed(htonl(0x00010000)), 1.0);
    EXPECT_EQ(PowerOfTwo(static_cast<std::int8_t>(0xFA)), 0.015625);
    EXPECT_EQ(PowerOfTwo(static_cast<std::int8_t>(0xF8)), 0.00390625);
    EXPECT_EQ(PowerOfTwo(-128), std::ldexp(1.0, -128));
    EXPECT_EQ(PowerOfTwo(127), std::ldexp(1.0, 127));
}

struct DecodeEraCase {
    const char* what;
    double pivot;
    std::uint32_t seconds;
    std::uint32_t fraction;
    double value;
};

// The wire carries seconds modulo 2^32, so the pivot picks the era. From 2100, the word 0xF54E1240
// lies 2200996800 s back in 2030 but only 2093970496 s ahead in 2166, so the later one wins. At a
// distance of exactly 2^31 the earlier one is taken, and eight zero bytes mean unset and decode to
// 0.0 whatever the pivot.
TEST(Header, DecodesIntoTheEraNearestThePivot) {
    const double wrap = 4294967296.0;  // 2036-02-07 06:28:16 UTC, the first second of era 1
    const DecodeEraCase cases[] = {
        {"2010, era 0", 3477630645.5, 0xCF486EB5, 0, 3477630645.0},
        {"before the wrap, a time before it", wrap - 0.5, 0xFFFFFFFE, 0x80000000, wrap - 1.5},
        {"before the wrap, a time after it", wrap - 0.5, 1, 0, wrap + 1},
        {"after the wrap, a time before it", wrap + 1.5, 0xFFFFFFFF, 0, wrap - 1},
        {"after the wrap, a time after it", wrap + 1.5, 2, 0x80000000, wrap + 2.5},
        {"2040", 4417977600.5, 0x0754FD00, 0, 4417977600.0},
        {"2100", 6316531200.5, 0x787E9E00, 0, 6316531200.0},
        {"from 2100, 2030 is further back than 2166 ahead", 6316531200.5, 0xF54E1240, 0, 4115534400.0 + wrap},
        {"exactly 2^31 either way: the earlier", wrap, 0x80000000, 0, 2147483648.0},
        {"2^31 - 1 ahead", wrap, 0x7FFFFFFF, 0, wrap + 2147483647.0},
        {"half a second on, 2^31 back is too far", wrap + 0.5, 0x80000000, 0, wrap + 2147483648.0},
        {"eight zero bytes stay unset in era 1", wrap + 5, 0, 0, 0.0},
        {"eight zero bytes stay unset before the wrap", wrap - 0.5, 0, 0, 0.0},
        {"zero seconds with a fraction are a time", wrap + 5, 0, 0x80000000, wrap + 0.5},
        {"a pivot in 1900 puts a late time before 1900", 104.0, 0xFFFFFFF0, 0, -16.0},
        {"no number as pivot: era 0", std::nan(""), 1, 0, 1.0},
        {"a pivot far beyond any clock: era 0", 1e300, 1, 0, 1.0},
    };
    for (const DecodeEraCase& c : cases) {
        CNTPTime pivot;
        // Set directly as a double, since the table needs pivots such as NaN and 1e300 that no
        // pair of 32-bit words can express.
        pivot.m_time = c.pivot;
        EXPECT_EQ(DecodeTimestamp({htonl(c.seconds), htonl(c.fraction)}, pivot).m_time, c.value) << c.what;
    }
}

// The clock stands 1.5 s past the wrap, at 4294967297.5. Encoding drops the 2^32 and leaves 1 in
// the seconds word, with the fraction computed as in era 0.
TEST(Header, UnwrappedReadingsGoOnTheWireModulo2To32) {
    FakeClock clock(2036, 2, 7, 6, 28, 17, 500);
    const NTPTimestamp afterWrap = EncodeTimestamp(CNTPClock(clock).NowUnwrapped());
    EXPECT_EQ(ntohl(afterWrap.seconds), 1U);
    EXPECT_EQ(ntohl(afterWrap.fraction), 500U * 4294967U);
    clock.Set(2100, 3, 1, 0, 0, 0, 0);
    EXPECT_EQ(ntohl(EncodeTimestamp(CNTPClock(clock).NowUnwrapped()).seconds), 0x787E9E00U);
}

TEST(Header, EncodingRoundTripsThroughTheWire) {
    const NTPTimestamp wire = EncodeTimestamp(ClockAt(500));
    EXPECT_EQ(ntohl(wire.seconds), 0xCF486EB5U);
    // Exact equality holds although the wire fraction is slightly under one half. It is short by
    // about 3.4e-8 s, far less than the 2^-21 s step of a double of this size, so the sum rounds
    // back to .5. Other milliseconds need not survive: 1 ms goes out as 0.
    EXPECT_EQ(DecodeTimestamp(wire).m_time, ClockAt(500).m_time);
}

TEST(Header, ClockReadingsGoOnTheWireToTheMillisecondOrFine) {
    struct Case {
        long nanoseconds;
        std::uint32_t millisecondFraction;  ///< as EncodeTimestamp writes the clock's reading
        std::uint32_t fineFraction;         ///< nanoseconds x 2^32 / 10^9, truncated
    };
    for (const Case& c : {Case{0, 0, 0},
                          Case{1, 0, 4},
                          Case{1000000, 0, 0x00418937},  // .001: the millisecond reads back one lower
                          Case{2000000, 4294967, 0x0083126E},
                          Case{500000000, 500U * 4294967U, 0x80000000},
                          Case{999999999, 999U * 4294967U, 0xFFFFFFFB}}) {
        // The Unix count plus the 2208988800 s between 1900 and 1970 gives 3477630645, which is
        // 0xCF486EB5.
        const timespec t{1268641845, c.nanoseconds};  // 2010-03-15 08:30:45 UTC
        const NTPTimestamp coarse = EncodeReading(t, false);
        // The flag selects the fine fraction. At 999999999 ns it is 0xFFFFFFFB, while the coarse
        // form stops at 999 x 4294967; neither may round up into the next second.
        const NTPTimestamp fine = EncodeReading(t, true);
        EXPECT_EQ(ntohl(coarse.seconds), 0xCF486EB5U) << c.nanoseconds;
        EXPECT_EQ(ntohl(fine.seconds), 0xCF486EB5U) << c.nanoseconds;
        EXPECT_EQ(ntohl(coarse.fraction), c.millisecondFraction) << c.nanoseconds;
        EXPECT_EQ(ntohl(fine.fraction), c.fineFraction) << c.nanoseconds;
        // Fine, the reading decodes back to within what a double of this era holds, half a
        // microsecond; whole milliseconds times 4294967 lose up to a millisecond.
        EXPECT_NEAR(DecodeTimestamp(fine).m_time - 0xCF486EB5U, c.nanoseconds / 1e9, 5e-7) << c.nanoseconds;
    }
    // After the wrap of 2036 both go on the wire modulo 2^32.
    EXPECT_EQ(ntohl(EncodeReading(timespec{2085978497, 500000000}, true).seconds), 1U);
    // 2085978497 + 2208988800 is 2^32 + 1, so 1 remains in the seconds word.
    EXPECT_EQ(ntohl(EncodeReading(timespec{2085978497, 500000000}, false).seconds), 1U);
}

TEST(Reply, FromWireTimestampsSaysTheGivenPrecision) {
    NTPPacket request{};
    request.li_vn_mode = 0x23;
    request.transmit = {htonl(0xCF486EB5U), htonl(0x12345678U)};
    // The low bits are deliberate: 4 / 2^32 s is about a nanosecond, which a double of this era
    // cannot hold. The bytes expected below therefore arise only if the wire words are copied
    // without passing through CNTPTime.
    const NTPTimestamp received{htonl(0xCF486EB5U), htonl(0x80000004U)};
    const NTPTimestamp transmitted{htonl(0xCF486EB5U), htonl(0x80001234U)};
    const NTPBuffer reply = BuildReply(received, transmitted, request, kModeServer, -24);
    EXPECT_EQ(reply[0], 0x1C);
    // The precision is a signed exponent kept in an unsigned byte, so it is cast back before it is
    // compared with -24.
    EXPECT_EQ(static_cast<std::int8_t>(reply[3]), -24);
    EXPECT_EQ(Slice(reply, 16, 8), Slice(reply, 32, 8));
    EXPECT_EQ(Slice(reply, 24, 8), (Bytes{0xCF, 0x48, 0x6E, 0xB5, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(Slice(reply, 32, 8), (Bytes{0xCF, 0x48, 0x6E, 0xB5, 0x80, 0x00, 0x00, 0x04}));
    EXPECT_EQ(Slice(reply, 40, 8), (Bytes{0xCF, 0x48, 0x6E, 0xB5, 0x80, 0x00, 0x12, 0x34}));
    // The reply of whole milliseconds says 2^-8 s, as ever.
    EXPECT_EQ(static_cast<std::int8_t>(BuildReply(CNTPTime(), CNTPTime(), request, kModeServer)[3]), -8);
}

}  // namespace
