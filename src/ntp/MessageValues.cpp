// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageValues.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/AddressText.h"

namespace {

/// At stratum 1 the reference id holds up to four characters naming the reference clock.
constexpr int kStratumWithClockName = 1;
/// Stratum 0 carries a kiss code and 16 means unsynchronised: neither names an address.
constexpr int kStratumKiss = 0;
constexpr int kStratumUnsynchronised = 16;
/// 127.127.0.0/16 holds the pseudo-addresses of reference clocks, which have no names.
constexpr std::uint32_t kReferenceClockNet = 0x7F7F0000U;
constexpr std::uint32_t kReferenceClockMask = 0xFFFF0000U;

}  // namespace

MessageTimes DecodeTimes(const NTPPacket& header, const CNTPTime& t4) {
    return {DecodeTimestamp(header.reference, t4), DecodeTimestamp(header.originate, t4),
            DecodeTimestamp(header.receive, t4), DecodeTimestamp(header.transmit, t4), t4};
}

OffsetAndDelay ComputeOffsetAndDelay(const MessageTimes& times) {
    const CNTPTime &t1 = times.t1, &t2 = times.t2, &t3 = times.t3, &t4 = times.t4;
    return {(((t2 - t1) + (t3 - t4)) / 2).m_time, ((t4 - t1) - (t3 - t2)).m_time};
}

OffsetAndDelay ComputeOffsetAndDelay(const NTPPacket& header, const CNTPTime& t4) {
    return ComputeOffsetAndDelay(DecodeTimes(header, t4));
}

bool ReferenceHasName(const NTPPacket& header) {
    if (header.stratum == kStratumWithClockName || header.stratum == kStratumKiss ||
        header.stratum == kStratumUnsynchronised)
        return false;
    const std::uint32_t address = ntohl(header.ref_id);
    return address != 0 && (address & kReferenceClockMask) != kReferenceClockNet;
}

std::string ReferenceName(const NTPPacket& header, NameLookup& names) {
    if (header.stratum == kStratumWithClockName) {
        char characters[sizeof header.ref_id];
        std::memcpy(characters, &header.ref_id, sizeof characters);
        return std::string(characters, strnlen(characters, sizeof characters));
    }
    // Only an address that can have a name is looked up; the name is kept as a C string
    // in a buffer of kReferenceTextBuffer bytes.
    const std::string name =
        ReferenceHasName(header) ? names.Lookup(NetAddress::V4(header.ref_id)) : DottedAddress(header.ref_id);
    return name.substr(0, std::min(name.find('\0'), kReferenceTextBuffer - 1));
}
