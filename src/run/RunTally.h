// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The answers of a query run and their offsets and delays.

#include <optional>

#include "ntp/MessageValues.h"
#include "run/Statistics.h"

/// An answer is a server-mode message reported while the run lasts.
class RunTally {
public:
    /// Forgets everything: a new run starts.
    void Reset();
    /// Counts `header`, read at `t4`, when it is an answer; then its offset and delay,
    /// otherwise nothing.
    std::optional<OffsetAndDelay> Count(const NTPPacket& header, const CNTPTime& t4);

    std::size_t Answers() const { return m_offsets.Count(); }
    const Statistics& Offsets() const { return m_offsets; }  ///< seconds
    const Statistics& Delays() const { return m_delays; }    ///< seconds

private:
    Statistics m_offsets;
    Statistics m_delays;
};
