// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The record's lines: one JSON object per message the endpoint reports, and one per
/// datagram it shows as "Non NTP data received".

#include <cstdint>
#include <string>

#include "endpoint/ReportedMessage.h"
#include "platform/SystemTime.h"

/// The record of `message` as the report shows it: "kind":"ntp", "msg", "time" (its
/// arrival), "sender", "sender_name", "length", "li", "vn", "mode", "mode_name", "stratum",
/// "poll" (seconds as the report shows them), "poll_log2", "precision" (seconds),
/// "precision_log2", "root_delay" and "root_dispersion" (seconds), "refid" (dotted),
/// "refid_hex", "refid_name" (as the report names it), the timestamps "ref", "org", "rec",
/// "xmt" and "t4", each {"hex": its 64 bits as 16 hex digits (for T4 the bits the clock
/// reading is made of), "utc": ISO 8601 with microseconds of the
/// instant in the era nearest T4, or null where the report shows
/// "Invalid"}, "offset" and "delay" in seconds, unrounded, and "server": for the answer to a
/// request of a query run {"given": the server as the user gave it, "address": the address
/// the request went to and the answer came from}, otherwise null; for an answer to an NTS
/// request "nts": {"authenticated", "reason" (null when authenticated), "aead",
/// "cookies_left", "unique_id" (hex)}. One line, without its newline.
std::string NtpRecord(const ReportedMessage& message);

/// The record of a key exchange: "kind":"nts-ke", "time" (when it ended), "server", "port",
/// "ok", "line" (as the log shows it); when it worked "tls", "aead", "ntp_server",
/// "ntp_port", otherwise "error" (why it failed); "certificate" {"subject", "issuer",
/// "expires"} when the server showed one; "ms", how long it took.
std::string NtsExchangeRecord(const NtsExchangeReport& exchange);

/// The record of a datagram that is not NTP: "kind":"non-ntp", "time", "sender", "length".
std::string NonNtpRecord(const ReportedDatagram& datagram);

/// The record of datagrams left out of the report, written when the report caught up at
/// `now`: "kind":"not-reported", "time", "count" (datagrams), "messages" (NTP messages).
std::string NotReportedRecord(const LeftOut& leftOut, const SYSTEMTIME& now);

/// The record of messages whose lines could not be written, written once writing worked
/// again at `now`: "kind":"not-recorded", "time", "count" (lines left out), "error" (why
/// writing failed), "since" (when the first of them could not be written).
std::string NotRecordedRecord(std::uint64_t count, const std::string& error, const SYSTEMTIME& since,
                              const SYSTEMTIME& now);
