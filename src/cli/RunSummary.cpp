// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSummary.h"

#include <charconv>

namespace {

constexpr int kElapsedDecimals = 3;
constexpr int kFigureDecimals = 6;

std::string Fixed(double value, int decimals) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

/// "min/mean/max" of `figures`, or "-/-/-" when there are none.
std::string MinMeanMax(const Statistics& figures) {
    if (figures.Count() == 0) return "-/-/-";
    return Fixed(figures.Min(), kFigureDecimals) + '/' + Fixed(figures.Mean(), kFigureDecimals) + '/' +
           Fixed(figures.Max(), kFigureDecimals);
}

}  // namespace

std::size_t Unanswered(const RunCounts& counts, const RunTally& tally) {
    return counts.sent > tally.Answers() ? counts.sent - tally.Answers() : 0;
}

std::string SummaryLine(const RunCounts& counts, const RunTally& tally) {
    return "Summary: sent " + std::to_string(counts.sent) + ", received " + std::to_string(counts.received) +
           ", answers " + std::to_string(tally.Answers()) + ", unanswered " +
           std::to_string(Unanswered(counts, tally)) + ", elapsed " + Fixed(counts.elapsedSeconds, kElapsedDecimals) +
           " s, offset min/mean/max " + MinMeanMax(tally.Offsets()) + " s, delay min/mean/max " +
           MinMeanMax(tally.Delays()) + " s";
}
