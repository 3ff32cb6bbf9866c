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

/// Room for the text of a record of an NTP message.
constexpr std::size_t kNtpRecordRoom = 1024;

/// The fields every record of a datagram starts with, in an object of `room` bytes.
JsonObject RecordHead(const char* kind, const timespec& arrival, const NetAddress& sender, std::size_t room = 0) {
    JsonObject record(room);
    record.String("kind", kind).String("time", UtcText(arrival)).String("sender", sender.Text());
    return record;
}

constexpr int kDigitsIn32 = 8;

/// Writes `value` as 8 upper-case hex digits, like "%08X"; past them.
char* Hex32(char* out, std::uint32_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = kDigitsIn32 - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
    return out + kDigitsIn32;
}

/// A timestamp under `key`: its 64 bits in host order and the instant `value` they stand
/// for, to the microsecond as the report shows it: `fine` rounds, otherwise it is truncated.
void Timestamp(JsonObject& record, std::string_view key, std::uint32_t seconds, std::uint32_t fraction,
               const CNTPTime& value, bool fine = false) {
    char hex[2 * kDigitsIn32];
    Hex32(Hex32(hex, seconds), fraction);
    record.Open(key).String("hex", std::string_view(hex, sizeof hex));
    if (const auto utc = UtcText(value, fine))
        record.String("utc", *utc);
    else
        record.Null("utc");
    record.Close();
}

/// A wire timestamp and the instant the report decoded it to.
void Timestamp(JsonObject& record, std::string_view key, const NTPTimestamp& wire, const CNTPTime& value, bool fine) {
    Timestamp(record, key, ntohl(wire.seconds), ntohl(wire.fraction), value, fine);
}

/// A clock reading with the bits the clock made it from: whole seconds modulo 2^32, as
/// they go on the wire in any era, and whole milliseconds times 4294967. Decoded, those
/// milliseconds lie a hair below the whole number, so they are rounded back, not truncated.
void ClockTimestamp(JsonObject& record, std::string_view key, const CNTPTime& reading) {
    std::int64_t seconds = 0;
    TruncateToInt64(reading.m_time, seconds);
    const double fractionOfSecond = reading.m_time - static_cast<double>(seconds);
    const auto milliseconds = static_cast<std::uint32_t>(std::lround(fractionOfSecond * kMillisecondsPerSecond));
    Timestamp(record, key, static_cast<std::uint32_t>(seconds), milliseconds * kFractionPerMillisecond, reading);
}

}  // namespace

std::string NtpRecord(const ReportedMessage& message) {
    const NTPPacket& header = message.header;
    const int mode = Mode(header.li_vn_mode);
    char refidHex[kDigitsIn32];
    Hex32(refidHex, ntohl(header.ref_id));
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
        .String("refid_hex", std::string_view(refidHex, kDigitsIn32))
        .String("refid_name", message.referenceName);
    Timestamp(record, "ref", header.reference, message.times.reference, message.fine);
    Timestamp(record, "org", header.originate, message.times.t1, message.fine);
    Timestamp(record, "rec", header.receive, message.times.t2, message.fine);
    Timestamp(record, "xmt", header.transmit, message.times.t3, message.fine);
    // A fine T4 is the arrival to the nanosecond, as our fine timestamps carry it.
    if (message.fine)
        Timestamp(record, "t4", EncodeReading(message.arrival, true), message.times.t4, true);
    else
        ClockTimestamp(record, "t4", message.times.t4);
    record.Number("offset", message.figures.offset)
        .Number("delay", message.figures.delay);
    if (message.request.server < 0) {
        record.Null("server");
    } else {
        record.Open("server").String("given", message.request.given).String("address", message.sender.Text());
        if (NamesPort(message.sender.Port())) record.Integer("port", message.sender.Port());
        record.Close();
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
    return std::move(record).Text();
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
