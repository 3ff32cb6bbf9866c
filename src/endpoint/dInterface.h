// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Where the endpoint's report goes: the dialog, the terminal, the record.

#include <string>

#include "endpoint/ReportedMessage.h"

/// A reader of the report. The endpoint calls it in the order things happened, from one
/// thread at a time: set-up lines from the thread that opens the endpoint, everything
/// after from its report thread. Each call gets values it may keep.
class dInterface {
public:
    /// Shows one line that stands alone: a set-up problem, "Couldn't determine address".
    virtual void ShowText(std::string line) = 0;
    /// One reported message with its seven lines; counts it.
    virtual void MessageReceived(const ReportedMessage& message) = 0;
    /// A datagram of a length NTP does not have; shows "Non NTP data received" unless overridden.
    virtual void NotNTPReceived(const ReportedDatagram& datagram);
    /// Datagrams left out of the report; shows how many unless overridden.
    virtual void NotReported(const LeftOut& leftOut);
    /// A request the system refused to send; shows why unless overridden.
    virtual void NotSent(const UnsentRequest& unsent);
    /// A key exchange of an NTS run ended; shows its line unless overridden.
    virtual void NtsExchanged(const NtsExchangeReport& exchange);
    /// What the report took from the engine at once comes between BatchBegins and
    /// BatchEnds. A reader may hold what it gets meanwhile and pass it on at the end, in one
    /// go instead of one at a time; by default it passes each on as it comes.
    virtual void BatchBegins() {}
    virtual void BatchEnds() {}

protected:
    ~dInterface() = default;
};
