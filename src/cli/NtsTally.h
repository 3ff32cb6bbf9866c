// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What an NTS run in the terminal counts beside its answers: the key exchanges that failed
/// and the answers that were not authenticated.

#include <cstddef>
#include <string>

#include "endpoint/ReportedMessage.h"

class NtsTally {
public:
    void Count(const ReportedMessage& message) {
        if (message.nts != nullptr && !message.nts->record.authenticated) ++m_notAuthenticated;
    }
    void Count(const NtsExchangeReport& exchange) {
        if (!exchange.outcome.Ok()) ++m_failedExchanges;
    }
    /// Whether every key exchange worked and every NTS answer was authenticated.
    bool AllHeld() const { return m_failedExchanges == 0 && m_notAuthenticated == 0; }
    /// What the summary line adds: ", not authenticated N", and ", key exchanges failed F"
    /// when some did.
    std::string SummaryPart() const {
        std::string part = ", not authenticated " + std::to_string(m_notAuthenticated);
        if (m_failedExchanges != 0) part += ", key exchanges failed " + std::to_string(m_failedExchanges);
        return part;
    }

private:
    std::size_t m_notAuthenticated = 0;
    std::size_t m_failedExchanges = 0;
};
