// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Values the report's lines show of a received message, worked out once for every
/// reader of them (the record, a run's figures), so that none can disagree with the lines.

#include <string>

#include "ntp/NTPPacket.h"
#include "ntp/Report.h"
#include "time/NTPTime.h"

/// The instants of a received message, each decoded once for the lines, the figures and
/// the record: its reference, originate (T1), receive (T2) and transmit (T3) timestamps,
/// each placed in the era nearest T4, and T4, the local clock's unwrapped reading of its
/// arrival. So the values hold when the timestamps straddle the wrap of 2036.
struct MessageTimes {
    CNTPTime reference;
    CNTPTime t1;
    CNTPTime t2;
    CNTPTime t3;
    CNTPTime t4;
};

/// The instants of `header`, which arrived at the local clock's reading `t4`.
MessageTimes DecodeTimes(const NTPPacket& header, const CNTPTime& t4);

/// Offset ((T2 - T1) + (T3 - T4)) / 2 and delay (T4 - T1) - (T3 - T2), in the same time
/// arithmetic as the report's last line.
OffsetAndDelay ComputeOffsetAndDelay(const MessageTimes& times);
/// The same from the header and T4.
OffsetAndDelay ComputeOffsetAndDelay(const NTPPacket& header, const CNTPTime& t4);

/// Whether the reference id can be an address with a name: not at stratum 1 (where it
/// holds characters), 0 (a kiss code) or 16 (unsynchronised), and neither 0.0.0.0 nor a
/// reference clock's pseudo-address in 127.127.0.0/16. Any other is shown as dotted text.
bool ReferenceHasName(const NTPPacket& header);

/// The reference id as the report's "Refid=" shows it: at stratum 1 its characters up to
/// the first zero byte, otherwise the name `names` gives its address, cut where the
/// report's buffer cuts it.
std::string ReferenceName(const NTPPacket& header, NameLookup& names);
