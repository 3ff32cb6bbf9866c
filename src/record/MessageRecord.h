// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The record's lines: one JSON object per message the endpoint reports, and one per
/// datagram it shows as "Non NTP data received".

#include <string>

#include "ntp/NTPPacket.h"
#include "ntp/Report.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"
#include "time/NTPTime.h"

/// What is known of a datagram when the endpoint takes it up.
struct Arrival {
    SYSTEMTIME time;  ///< UTC clock reading
    DWORD sender;     ///< network byte order
    int length;       ///< bytes
};

/// The record of message `number`, the NTP header `header` that came as `arrival`, with
/// the local clock read at `t4` (unwrapped) and its addresses named by `names`, as in the
/// report: "kind":"ntp", "msg", "time", "sender", "sender_name", "length", "li", "vn", "mode",
/// "mode_name", "stratum", "poll" (seconds as the report shows them), "poll_log2",
/// "precision" (seconds), "precision_log2", "root_delay" and "root_dispersion" (seconds),
/// "refid" (dotted), "refid_hex", "refid_name" (as the report names it), the timestamps
/// "ref", "org", "rec", "xmt" and "t4", each {"hex": its 64 bits as 16 hex digits (for T4
/// the bits the clock reading is made of), "utc": ISO 8601 with microseconds of the instant
/// in the era nearest T4, or null where the report shows "Invalid"}, and
/// "offset" and "delay" in seconds, unrounded. One line, without its newline.
std::string NtpRecord(const Arrival& arrival, int number, const NTPPacket& header, const CNTPTime& t4,
                      NameLookup& names);

/// The record of a datagram that is not NTP: "kind":"non-ntp", "time", "sender", "length".
std::string NonNtpRecord(const Arrival& arrival);
