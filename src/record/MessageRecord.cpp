// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageRecord.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstdio>

#include "ntp/MessageValues.h"
#include "platform/AddressText.h"
#include "platform/HostPort.h"
#include "record/JsonObject.h"
#include "record/UtcText.h"
#include "time/TimeConstants.h"

namespace {

/// Room for the text of a record of an NTP message, and of one of its timestamps.
constexpr std::size_t kNtpRecordRoom = 1024;
constexpr std::size_t kTimestampRoom = 80;

/// The fields every record of a datagram starts with, in an object of `room` bytes.
JsonObject RecordHead(const char* kind, const timespec& arrival, const NetAddress& sender, std::size_t room = 0) {
    JsonObject record(room);
    record.String("kind", kind).String("time", UtcText(arrival)).String("sender", sender.Text());
    return record;
}

/// Appends `value` as 8 upper-case hex digits, like "%08X".
void AppendHex32(std::string& text, std::uint32_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    constexpr int kDigitsIn32 = 8;
    char hex[kDigitsIn32];
    for (int i = kDigitsIn32 - 1; i >= 0; --i, value >>= 4) hex[i] = kDigits[value & 0xF];
    text.append(hex, kDigitsIn32);
}

std::string Hex32(std::uint32_t value) {
    std::string hex;
    AppendHex32(hex, value);
    return hex;
}

/// A timestamp as its 64 bits in host order and as the instant `value` they stand for,
/// to the microsecond as the report shows it: `fine` rounds, otherwise it is truncated.
JsonObject Timestamp(std::uint32_t seconds, std::uint32_t fraction, const CNTPTime& value, bool fine = false) {
    JsonObject timestamp(kTimestampRoom);
    std::string hex;
    AppendHex32(hex, seconds);
    AppendHex32(hex, fraction);
    timestamp.String("hex", hex);
    if (const auto utc = UtcText(value, fine))
        timestamp.String("utc", *utc);
    else
        timestamp.Null("utc");
    return timestamp;
}

/// A wire timestamp and the instant the report decoded it to.
JsonObject Timestamp(const NTPTimestamp& wire, const CNTPTime& value, bool fine) {
    return Timestamp(ntohl(wire.seconds), ntohl(wire.fraction), value, fine);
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

std::string NtpRecord(const ReportedMessage& message) {
    const NTPPacket& header = message.header;
    const int mode = Mode(header.li_vn_mode);
    JsonObject record = RecordHead("ntp", message.arrival, message.sender, kNtpRecordRoom);
    record.Integer("msg", message.number)
        .String("sender_name", message.senderName)
        .Integer("length", message.length)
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
        .String("refid_name", message.referenceName)
        .Object("ref", Timestamp(header.reference, message.times.reference, message.fine))
        .Object("org", Timestamp(header.originate, message.times.t1, message.fine))
        .Object("rec", Timestamp(header.receive, message.times.t2, message.fine))
        .Object("xmt", Timestamp(header.transmit, message.times.t3, message.fine))
        // A fine T4 is the arrival to the nanosecond, as our fine timestamps carry it.
        .Object("t4", message.fine ? Timestamp(EncodeReading(message.arrival, true), message.times.t4, true)
                                   : ClockTimestamp(message.times.t4))
        .Number("offset", message.figures.offset)
        .Number("delay", message.figures.delay);
    if (message.request.server < 0) {
        record.Null("server");
    } else {
        JsonObject server;
        server.String("given", message.request.given).String("address", message.sender.Text());
        if (NamesPort(message.sender.Port())) server.Integer("port", message.sender.Port());
        record.Object("server", server);
    }
    if (message.nts != nullptr) {
        const NtsAnswerRecord& nts = message.nts->record;
        JsonObject object;
        object.Bool("authenticated", nts.authenticated);
        if (nts.authenticated)
            object.Null("reason");
        else
            object.String("reason", nts.reason);
        object.String("aead", nts.aead)
            .Integer("cookies_left", static_cast<long long>(nts.cookiesLeft))
            .String("unique_id", nts.uniqueId);
        record.Object("nts", object);
    }
    return record.Text();
}

std::string NtsExchangeRecord(const NtsExchangeReport& exchange) {
    const KeOutcome& outcome = exchange.outcome;
    JsonObject record;
    record.String("kind", "nts-ke")
        .String("time", UtcText(exchange.time))
        .String("server", outcome.host)
        .Integer("port", outcome.port)
        .Bool("ok", outcome.Ok())
        .String("line", exchange.line);
    if (outcome.Ok()) {
        record.String("tls", outcome.tlsVersion)
            .String("aead", AeadName(outcome.aead))
            .String("ntp_server", outcome.ntpServer)
            .Integer("ntp_port", outcome.ntpPort);
    } else {
        record.String("error", KeFailureText(outcome));
    }
    if (outcome.haveCertificate) {
        JsonObject certificate;
        certificate.String("subject", outcome.certificate.subject)
            .String("issuer", outcome.certificate.issuer)
            .String("expires", UtcText(timespec{outcome.certificate.expires, 0}));
        record.Object("certificate", certificate);
    }
    record.Integer("ms", static_cast<long long>(outcome.elapsed.count()));
    return record.Text();
}

std::string NonNtpRecord(const ReportedDatagram& datagram) {
    JsonObject record = RecordHead("non-ntp", datagram.arrival, datagram.sender);
    record.Integer("length", datagram.length);
    return record.Text();
}

std::string NotReportedRecord(const LeftOut& leftOut, const SYSTEMTIME& now) {
    JsonObject record;
    record.String("kind", "not-reported")
        .String("time", UtcText(now))
        .Integer("count", static_cast<long long>(leftOut.datagrams))
        .Integer("messages", static_cast<long long>(leftOut.messages));
    return record.Text();
}

std::string NotRecordedRecord(std::uint64_t count, const std::string& error, const SYSTEMTIME& since,
                              const SYSTEMTIME& now) {
    JsonObject record;
    record.String("kind", "not-recorded")
        .String("time", UtcText(now))
        .Integer("count", static_cast<long long>(count))
        .String("error", error)
        .String("since", UtcText(since));
    return record.Text();
}
