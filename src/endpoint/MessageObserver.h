// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the endpoint tells its observers beside the display sink: each datagram it takes
/// up and each message it reports, with the values behind the report's lines.

#include "ntp/NTPPacket.h"
#include "ntp/Report.h"
#include "platform/Types.h"
#include "time/NTPTime.h"

/// Told of the endpoint's traffic on the thread that runs it. The endpoint handles one
/// datagram at a time: a report follows the arrival of its own datagram.
class MessageObserver {
public:
    /// A datagram of `length` bytes from `sender` (network byte order), not the machine's
    /// own, is about to be handled: reported, shown as not NTP, or dropped.
    virtual void DatagramArrived(DWORD /*sender*/, int /*length*/) {}
    /// `header` from `sender` was reported as message `number` with the local clock read
    /// at `t4`. `names` is the lookup the report named its addresses with.
    virtual void MessageReported(int number, DWORD sender, const NTPPacket& header, const CNTPTime& t4,
                                 NameLookup& names) = 0;

protected:
    ~MessageObserver() = default;
};
