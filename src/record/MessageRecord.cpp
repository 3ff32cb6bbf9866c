// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageRecord.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstdio>

#include "ntp/MessageValues.h"
#include "platform/AddressText.h"
#include "record/JsonObject.h"
#include "record/UtcText.h"
#include "time/TimeConstants.h"

namespace {

/// The fields every record starts with.
JsonObject RecordHead(const char* kind, const Arrival& arrival) {
    JsonObject record;
    record.String("kind", kind).String("time", UtcText(arrival.time)).String("sender", DottedAddress(arrival.sender));
    return record;
}

std::string Hex32(std::uint32_t value) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", value);
    return hex;
}

/// A timestamp as its 64 bits in host order and as the instant `value` they stand for.
JsonObject Timestamp(std::uint32_t seconds, std::uint32_t fraction, const CNTPTime& value) {
    JsonObject timestamp;
    timestamp.String("hex", Hex32(seconds) + Hex32(fraction));
    if (const auto utc = UtcText(value))
        timestamp.String("utc", *utc);
    else
        timestamp.Null("utc");
    return timestamp;
}

/// A wire timestamp, its instant placed in the era nearest `pivot` as the report places it.
JsonObject Timestamp(const NTPTimestamp& wire, const CNTPTime& pivot) {
    return Timestamp(ntohl(wire.seconds), ntohl(wire.fraction), DecodeTimestamp(wire, pivot));
}

/// A clock reading with the bits the clock made it from: whole seconds modulo 2^32, as
/// they go on the wire in any era, and whole milliseconds times 4294967. Decoded, those
/// milliseconds lie a hair below the whole number, so they are rounded back, not truncated.
JsonObject ClockTimestamp(const CNTPTime& reading) {
    std::int64_t seconds = 0;
    TruncateToInt64(reading.m_time, seconds);
    const double fractionOfSecond = reading.m_time - static_cast<double>(seconds);
    const auto milliseconds = static_cast<std::uint32_t>(std::lround(fractionOfSecond * kMillisecondsPerSecond));
    return Timestamp(static_cast<std::uint32_t>(seconds), milliseconds * kFractionPerMillisecond, reading);
}

}  // namespace

std::string NtpRecord(const Arrival& arrival, int number, const NTPPacket& header, const CNTPTime& t4,
                      NameLookup& names) {
    const int mode = Mode(header.li_vn_mode);
    const OffsetAndDelay values = ComputeOffsetAndDelay(header, t4);
    JsonObject record = RecordHead("ntp", arrival);
    record.Integer("msg", number)
        .String("sender_name", names.Lookup(arrival.sender))
        .Integer("length", arrival.length)
        .Integer("li", LeapIndicator(header.li_vn_mode))
        .Integer("vn", VersionNumber(header.li_vn_mode))
        .Integer("mode", mode)
        .String("mode_name", ModeName(mode))
        .Integer("stratum", header.stratum)
        .Integer("poll", PollSeconds(header.poll))
        .Integer("poll_log2", header.poll)
        .Number("precision", PowerOfTwo(header.precision))
        .Integer("precision_log2", header.precision)
        .Number("root_delay", DecodeShortFixed(header.root_delay))
        .Number("root_dispersion", DecodeShortFixed(header.root_dispersion))
        .String("refid", DottedAddress(header.ref_id))
        .String("refid_hex", Hex32(ntohl(header.ref_id)))
        .String("refid_name", ReferenceName(header, names))
        .Object("ref", Timestamp(header.reference, t4))
        .Object("org", Timestamp(header.originate, t4))
        .Object("rec", Timestamp(header.receive, t4))
        .Object("xmt", Timestamp(header.transmit, t4))
        .Object("t4", ClockTimestamp(t4))
        .Number("offset", values.offset)
        .Number("delay", values.delay);
    return record.Text();
}

std::string NonNtpRecord(const Arrival& arrival) {
    JsonObject record = RecordHead("non-ntp", arrival);
    record.Integer("length", arrival.length);
    return record.Text();
}
