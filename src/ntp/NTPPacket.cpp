// SPDX-License-Identifier: GPL-3.0-or-later
#include "NTPPacket.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstring>

#include "time/TimeConstants.h"

namespace {

constexpr std::uint8_t kStratumOfOwnPackets = 14;
constexpr std::int8_t kPollOfOwnPackets = 1;
constexpr std::int8_t kPrecisionOfReplies = -8;
constexpr unsigned char kReferenceLOCL[4] = {'L', 'O', 'C', 'L'};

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

CNTPTime DecodeTimestamp(const NTPTimestamp& wire) { return CNTPTime(ntohl(wire.seconds), ntohl(wire.fraction)); }

double DecodeShortFixed(std::uint32_t wire) { return static_cast<double>(ntohl(wire)) * (1.0 / 65536.0); }

double PowerOfTwo(std::int8_t exponent) { return std::ldexp(1.0, exponent); }

NTPBuffer BuildClientRequest(const CNTPTime& t) {
    NTPPacket header{};
    FillCommonFields(header, kModeClient);
    header.reference = EncodeTimestamp(t);
    header.transmit = header.reference;
    return ToBuffer(header);
}

NTPBuffer BuildReply(const CNTPTime& received, const CNTPTime& transmitted, const NTPPacket& request) {
    NTPPacket header{};
    FillCommonFields(header, Mode(request.li_vn_mode) == kModeClient ? kModeServer : kModeSymmetricPassive);
    header.precision = kPrecisionOfReplies;
    header.reference = EncodeTimestamp(received);
    header.receive = header.reference;
    header.originate = request.transmit;
    header.transmit = EncodeTimestamp(transmitted);
    return ToBuffer(header);
}
