#include "MessageValues.h"

#include <algorithm>
#include <cstring>

#include "platform/AddressText.h"

namespace {

/// At stratum 1 the reference id holds up to four characters naming the reference clock.
constexpr int kStratumWithClockName = 1;

}  // namespace

OffsetAndDelay ComputeOffsetAndDelay(const NTPPacket& header, const CNTPTime& t4) {
    const CNTPTime t1 = DecodeTimestamp(header.originate);
    const CNTPTime t2 = DecodeTimestamp(header.receive);
    const CNTPTime t3 = DecodeTimestamp(header.transmit);
    return {(((t2 - t1) + (t3 - t4)) / 2).m_time, ((t4 - t1) - (t3 - t2)).m_time};
}

std::string ReferenceName(const NTPPacket& header, NameLookup& names) {
    if (header.stratum == kStratumWithClockName) {
        char characters[sizeof header.ref_id];
        std::memcpy(characters, &header.ref_id, sizeof characters);
        return std::string(characters, strnlen(characters, sizeof characters));
    }
    // Only an address that can have a name is looked up; the name is kept as a C string
    // in a buffer of kReferenceTextBuffer bytes.
    const std::string name = ReferenceHasName(header) ? names.Lookup(header.ref_id) : DottedAddress(header.ref_id);
    return name.substr(0, std::min(name.find('\0'), kReferenceTextBuffer - 1));
}
