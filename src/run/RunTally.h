// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The answers of a query run and their offsets and delays.

#include <algorithm>
#include <cstdint>

#include "endpoint/ReportedMessage.h"
#include "run/Statistics.h"

/// The answers of a run, or of one of its servers (RunFigures says what an answer is).
class RunTally {
public:
    /// Forgets everything: a new run starts.
    void Reset();
    /// Counts an answer with these figures.
    void Add(const OffsetAndDelay& figures);
    /// The endpoint matched `answers` answers of the run, some of which the report may
    /// have left out under a flood: the count of answers is that, the figures those added.
    void Matched(std::uint64_t answers) { m_matched = answers; }

    std::size_t Answers() const { return std::max<std::size_t>(m_matched, m_offsets.Count()); }
    /// Requests that got no answer: those of `sent` beyond the answers counted.
    std::size_t Unanswered(std::size_t sent) const { return sent > Answers() ? sent - Answers() : 0; }
    const Statistics& Offsets() const { return m_offsets; }  ///< seconds
    const Statistics& Delays() const { return m_delays; }    ///< seconds

private:
    Statistics m_offsets;
    Statistics m_delays;
    std::uint64_t m_matched = 0;
};
