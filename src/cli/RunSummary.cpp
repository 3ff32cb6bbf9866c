// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSummary.h"

#include <charconv>

namespace {

// Puts the closing lines of a terminal run together as strings and leaves printing to the caller.
// Both kinds of summary line take their offset and delay part from Figures, which builds on
// MinMeanMax and Fixed, so the numbers read alike in each.
constexpr int kElapsedDecimals = 3;
constexpr int kFigureDecimals = 6;

// std::to_chars ignores the locale, so the decimal separator is a point everywhere: 1.5 with 3
// decimals gives "1.500".
std::string Fixed(double value, int decimals) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so result.ptr marks where the text ends.
    return std::string(text, result.ptr);
}

/// "min/mean/max" of `figures`, or "-/-/-" when there are none.
std::string MinMeanMax(const Statistics& figures) {
    if (figures.Count() == 0) return "-/-/-";
    return Fixed(figures.Min(), kFigureDecimals) + '/' + Fixed(figures.Mean(), kFigureDecimals) + '/' +
           Fixed(figures.Max(), kFigureDecimals);
}

/// "offset min/mean/max a/b/c s, delay min/mean/max d/e/f s"
std::string Figures(const RunTally& tally) {
    return "offset min/mean/max " + MinMeanMax(tally.Offsets()) + " s, delay min/mean/max " +
           MinMeanMax(tally.Delays()) + " s";
}

}  // namespace

// The unanswered figure is worked out from counts.sent, so requests the system refused must be
// taken off before the call.
std::string SummaryLine(const RunCounts& counts, const RunTally& tally) {
    return "Summary: sent " + std::to_string(counts.sent) + ", received " + std::to_string(counts.received) +
           ", answers " + std::to_string(tally.Answers()) + ", unanswered " +
           std::to_string(tally.Unanswered(counts.sent)) + ", elapsed " +
           Fixed(counts.elapsedSeconds, kElapsedDecimals) + " s, " + Figures(tally);
}

std::string ServerSummaryLine(const std::string& label, std::size_t sent, const RunTally& tally, bool disagrees) {
    return "Summary (" + label + "): sent " + std::to_string(sent) + ", answers " + std::to_string(tally.Answers()) +
           ", unanswered " + std::to_string(tally.Unanswered(sent)) + ", " + Figures(tally) +
           (disagrees ? ", disagrees with the other servers" : "");
}

std::string NotRecordedPart(std::uint64_t notRecorded) {
    return notRecorded == 0 ? std::string() : ", not recorded " + std::to_string(notRecorded);
}
