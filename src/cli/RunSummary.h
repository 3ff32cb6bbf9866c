// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The line a run in the terminal ends with.

#include <cstddef>
#include <cstdint>
#include <string>

#include "run/RunTally.h"

struct RunCounts {
    std::size_t sent = 0;      ///< requests sent
    std::size_t received = 0;  ///< messages reported, answers or not
    double elapsedSeconds = 0;
};

/// "Summary: sent S, received R, answers A, unanswered U, elapsed E s, offset
/// min/mean/max a/b/c s, delay min/mean/max d/e/f s", the figures in seconds with a point
/// whatever the locale, "-" for each figure while there is no answer.
std::string SummaryLine(const RunCounts& counts, const RunTally& tally);

/// The line of one server of a run of several, before the line of the whole run:
/// "Summary (`label`): sent S, answers A, unanswered U, offset min/mean/max a/b/c s, delay
/// min/mean/max d/e/f s", its answers those that matched its requests, and ", disagrees
/// with the other servers" after it when `disagrees`.
std::string ServerSummaryLine(const std::string& label, std::size_t sent, const RunTally& tally, bool disagrees);

/// What the summary line adds when `notRecorded` messages could not be written to the
/// record: ", not recorded N"; nothing when there were none.
std::string NotRecordedPart(std::uint64_t notRecorded);
