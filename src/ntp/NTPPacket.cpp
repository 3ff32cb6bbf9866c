// SPDX-License-Identifier: GPL-3.0-or-later
#include "NTPPacket.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstring>

#include "time/NTPClock.h"
#include "time/TimeConstants.h"

namespace {

constexpr std::uint8_t kStratumOfOwnPackets = 14;
constexpr std::int8_t kPollOfOwnPackets = 1;
constexpr unsigned char kReferenceLOCL[4] = {'L', 'O', 'C', 'L'};

/// Pivots beyond this many seconds either way are no clock reading; bounding them keeps the
/// era number and the seconds it gives well inside 64 bits.
constexpr double kPivotLimit = 4611686018427387904.0;  // 2^62

constexpr std::uint8_t ByteZero(int mode) { return static_cast<std::uint8_t>((3 << 3) | mode); }

/// The fields every packet of ours carries, written into an already zeroed header.
void FillCommonFields(NTPPacket& packet, int mode) {
    packet.li_vn_mode = ByteZero(mode);
    packet.stratum = kStratumOfOwnPackets;
    packet.poll = kPollOfOwnPackets;
    std::memcpy(&packet.ref_id, kReferenceLOCL, sizeof packet.ref_id);
}

NTPBuffer ToBuffer(const NTPPacket& header) {
    NTPBuffer buffer{};
    std::memcpy(buffer.data(), &header, sizeof header);
    return buffer;
}

}  // namespace

NTPPacket ReadPacket(const unsigned char* bytes) {
    NTPPacket packet;
    std::memcpy(&packet, bytes, sizeof packet);
    return packet;
}

NTPTimestamp EncodeTimestamp(const CNTPTime& clockReading) {
    std::int64_t whole = 0;
    TruncateToInt64(clockReading.m_time, whole);
    const auto seconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole));
    const auto milliseconds = static_cast<std::uint32_t>(clockReading.GetMilliseconds());
    return {htonl(seconds), htonl(milliseconds * kFractionPerMillisecond)};
}

NTPTimestamp EncodeReading(const timespec& t, bool fine) {
    if (!fine) return EncodeTimestamp(NTPTimeFromTimespec(t, false));
    // Unsigned arithmetic: the seconds wrap modulo 2^32 in 2036, as on the wire.
    const auto seconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) +
                                                    static_cast<std::uint64_t>(kNTPTo1970Seconds));
    return {htonl(seconds), htonl(FractionOfNanoseconds(t.tv_nsec))};
}

CNTPTime DecodeTimestamp(const NTPTimestamp& wire) { return CNTPTime(ntohl(wire.seconds), ntohl(wire.fraction)); }

CNTPTime DecodeTimestamp(const NTPTimestamp& wire, const CNTPTime& pivot) {
    const std::uint32_t seconds = ntohl(wire.seconds);
    const std::uint32_t fraction = ntohl(wire.fraction);
    const CNTPTime inEraZero(seconds, fraction);
    if (seconds == 0 && fraction == 0) return inEraZero;
    if (!(std::fabs(pivot.m_time) < kPivotLimit)) return inEraZero;
    // The whole number of eras k with k - (pivot - value) / 2^32 in [-1/2, 1/2): of two
    // candidates exactly 2^31 seconds away the earlier wins, as with a signed 32-bit
    // difference of the seconds words.
    const double eras =
        std::ceil((pivot.m_time - inEraZero.m_time) / static_cast<double>(kSecondsPerEra) - 0.5);
    return NTPTimeFromSeconds(static_cast<std::int64_t>(seconds) + static_cast<std::int64_t>(eras) * kSecondsPerEra,
                              fraction);
}

double DecodeShortFixed(std::uint32_t wire) { return static_cast<double>(ntohl(wire)) * (1.0 / 65536.0); }

double PowerOfTwo(std::int8_t exponent) { return std::ldexp(1.0, exponent); }

NTPBuffer BuildClientRequest(const CNTPTime& t, std::uint32_t belowMillisecond) {
    NTPTimestamp transmit = EncodeTimestamp(t);
    const NTPTimestamp reference = transmit;
    transmit.fraction = htonl(ntohl(transmit.fraction) + belowMillisecond);
    return BuildClientRequest(reference, transmit);
}

NTPBuffer BuildClientRequest(const NTPTimestamp& reference, const NTPTimestamp& transmit) {
    NTPPacket header{};
    FillCommonFields(header, kModeClient);
    header.reference = reference;
    header.transmit = transmit;
    return ToBuffer(header);
}

NTPBuffer BuildReply(const CNTPTime& received, const CNTPTime& transmitted, const NTPPacket& request, int mode) {
    return BuildReply(EncodeTimestamp(received), EncodeTimestamp(transmitted), request, mode, kMillisecondPrecision);
}

NTPBuffer BuildReply(const NTPTimestamp& received, const NTPTimestamp& transmitted, const NTPPacket& request,
                     int mode, std::int8_t precision) {
    NTPPacket header{};
    FillCommonFields(header, mode);
    header.precision = precision;
    header.reference = received;
    header.receive = header.reference;
    header.originate = request.transmit;
    header.transmit = transmitted;
    return ToBuffer(header);
}
