// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The seven text lines that describe one received NTP message.

#include <array>
#include <string>

#include "ntp/NTPPacket.h"
#include "platform/NetAddress.h"
#include "platform/Types.h"
#include "time/NTPTime.h"

/// Names an address: its host name, or its text.
class NameLookup {
public:
    virtual ~NameLookup() = default;
    virtual std::string Lookup(const NetAddress& address) = 0;
};

using ReportLines = std::array<std::string, 7>;

/// Clock offset and round-trip delay in seconds, unrounded.
struct OffsetAndDelay {
    double offset;
    double delay;
};

/// Longest line handed on; a longer first line (only a very long host name makes one) is cut.
constexpr std::size_t kReportLineBuffer = 1024;
/// Longest reference text kept, terminator included; a longer resolved name is cut.
constexpr std::size_t kReferenceTextBuffer = 200;

/// Decodes `header`, received from `sender` and read on the local
/// clock at `t4` (unwrapped), into the report's lines: header fields, the four timestamps,
/// each in the era nearest T4, and T4 as local time, and offset and round-trip delay. A reference that can have a name is
/// named through `names` first, then the sender. Numbers always use a decimal point.
ReportLines FormatReport(int messageNumber, const NetAddress& sender, const NTPPacket& header, const CNTPTime& t4,
                         NameLookup& names);

struct MessageTimes;

/// The same lines from what was worked out already: the sender's name, the reference
/// text "Refid=" shows, the decoded instants and the offset and delay. With `fine` the
/// time lines show microseconds and the last line offset and delay to the microsecond.
ReportLines FormatReport(int messageNumber, const std::string& senderName, const std::string& referenceText,
                         const NTPPacket& header, const MessageTimes& times, const OffsetAndDelay& figures,
                         bool fine = false);
/// The same into `lines`, whose texts are overwritten: a report that formats message after
/// message into one set of lines reuses their room.
void FormatReport(ReportLines& lines, int messageNumber, const std::string& senderName,
                  const std::string& referenceText, const NTPPacket& header, const MessageTimes& times,
                  const OffsetAndDelay& figures, bool fine = false);

/// The name of a mode, "Unknown" for 0 through "reserved for private use" for 7.
const char* ModeName(int mode);

/// Poll as the report prints it: 2^exponent truncated to an int, so 0 for negative
/// exponents; exponents of 31 and more, which an int cannot hold, give 2147483647.
int PollSeconds(std::int8_t exponent);

