// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The 48-byte NTP header exactly as it travels in a datagram, and its field encodings.

#include <array>
#include <cstddef>
#include <cstdint>

#include <time.h>

#include "time/NTPTime.h"

/// A 32.32 timestamp as on the wire: two big-endian words, seconds since 1900, then fraction.
struct NTPTimestamp {
    std::uint32_t seconds;
    std::uint32_t fraction;
};

/// The NTP header. Every multi-byte field is in network byte order.
struct NTPPacket {
    std::uint8_t li_vn_mode;
    std::uint8_t stratum;
    std::int8_t poll;       ///< log2 of the poll interval in seconds
    std::int8_t precision;  ///< log2 of the clock precision in seconds
    std::uint32_t root_delay;       ///< unsigned 16.16 seconds
    std::uint32_t root_dispersion;  ///< unsigned 16.16 seconds
    std::uint32_t ref_id;  ///< four characters at stratum 1, otherwise an IPv4 address
    NTPTimestamp reference;
    NTPTimestamp originate;
    NTPTimestamp receive;
    NTPTimestamp transmit;
};

static_assert(sizeof(NTPPacket) == 48, "the NTP header is 48 bytes on the wire");
static_assert(offsetof(NTPPacket, stratum) == 1);
static_assert(offsetof(NTPPacket, poll) == 2);
static_assert(offsetof(NTPPacket, precision) == 3);
static_assert(offsetof(NTPPacket, root_delay) == 4);
static_assert(offsetof(NTPPacket, root_dispersion) == 8);
static_assert(offsetof(NTPPacket, ref_id) == 12);
static_assert(offsetof(NTPPacket, reference) == 16);
static_assert(offsetof(NTPPacket, originate) == 24);
static_assert(offsetof(NTPPacket, receive) == 32);
static_assert(offsetof(NTPPacket, transmit) == 40);

/// Bytes of a header that are read and sent; longer datagrams carry an ignored authenticator.
constexpr int kNTPHeaderLength = 48;
/// Size of the zeroed area an outgoing packet is built in.
constexpr int kNTPBuildLength = 68;

enum NTPMode : int {
    kModeReserved = 0,
    kModeSymmetricActive = 1,
    kModeSymmetricPassive = 2,
    kModeClient = 3,
    kModeServer = 4,
    kModeBroadcast = 5,
    kModeControl = 6,
    kModePrivate = 7,
};

constexpr int LeapIndicator(std::uint8_t byte0) { return byte0 >> 6; }
constexpr int VersionNumber(std::uint8_t byte0) { return (byte0 >> 3) & 7; }
constexpr int Mode(std::uint8_t byte0) { return byte0 & 7; }

/// True for the lengths that count as NTP: 48 (header), 52 (+ key id), 68 (+ digest).
constexpr bool IsNTPLength(int length) {
    return length == kNTPHeaderLength || length == kNTPHeaderLength + 4 || length == kNTPBuildLength;
}

/// Reads the header from the first 48 bytes of `bytes`; the caller guarantees they are there.
NTPPacket ReadPacket(const unsigned char* bytes);

/// A clock reading as a wire timestamp: whole seconds and whole milliseconds x 4294967.
NTPTimestamp EncodeTimestamp(const CNTPTime& clockReading);
/// A clock reading `t` (UTC, since 1970) as a wire timestamp, its seconds modulo 2^32: to
/// the whole millisecond exactly as EncodeTimestamp writes the clock's CNTPTime, or with
/// `fine` at the full 32.32 resolution.
NTPTimestamp EncodeReading(const timespec& t, bool fine);
/// A wire timestamp as a time value in era 0 (1900 to 2036): seconds + fraction / (2^32 - 1).
CNTPTime DecodeTimestamp(const NTPTimestamp& wire);
/// A wire timestamp as the instant nearest `pivot`, an unwrapped local clock reading:
/// seconds + k x 2^32 + fraction / (2^32 - 1) with the era k that puts it in
/// [pivot - 2^31, pivot + 2^31), 68 years either side. Eight zero bytes mean "not set" and
/// stay 0.0 whatever the pivot. A pivot that is not finite or beyond 2^62 seconds either
/// way leaves the timestamp in era 0.
CNTPTime DecodeTimestamp(const NTPTimestamp& wire, const CNTPTime& pivot);

/// Root Delay or Root Dispersion in seconds, read as unsigned.
double DecodeShortFixed(std::uint32_t wire);
/// 2^exponent seconds, exact for every signed byte.
double PowerOfTwo(std::int8_t exponent);

/// An outgoing packet: the zeroed 68-byte area of which the first 48 bytes are sent.
using NTPBuffer = std::array<unsigned char, kNTPBuildLength>;

/// The client request for clock reading `t`: 0x1B, stratum 14, poll 1, "LOCL", t as
/// reference and transmit timestamp, with `belowMillisecond` (less than
/// kFractionPerMillisecond) added to the transmit fraction: the millisecond stays the same.
NTPBuffer BuildClientRequest(const CNTPTime& t, std::uint32_t belowMillisecond = 0);
/// The same request with its reference and transmit timestamps as given.
NTPBuffer BuildClientRequest(const NTPTimestamp& reference, const NTPTimestamp& transmit);

/// The precision our replies say when their timestamps are whole milliseconds: 2^-8 s.
constexpr std::int8_t kMillisecondPrecision = -8;

/// The reply of `mode` to `request`: VN 3, stratum 14, poll 1, precision -8, "LOCL",
/// `received` as reference and receive timestamp, the request's transmit timestamp as
/// originate, `transmitted` as transmit timestamp.
NTPBuffer BuildReply(const CNTPTime& received, const CNTPTime& transmitted, const NTPPacket& request, int mode);
/// The same reply from the receive and transmit timestamps as they go on the wire, saying
/// `precision`.
NTPBuffer BuildReply(const NTPTimestamp& received, const NTPTimestamp& transmitted, const NTPPacket& request,
                     int mode, std::int8_t precision);
