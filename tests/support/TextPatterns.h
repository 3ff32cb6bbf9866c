// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Regular expressions (std::regex's ECMAScript grammar) over the text the tests read. They
/// are compiled here, in one place: std::regex's templates take seconds to compile in every
/// file that uses them, several times that under the sanitizers.

#include <cstddef>
#include <string>
#include <vector>

/// Whether the whole of `text` matches `pattern`.
bool MatchesWhole(const std::string& text, const std::string& pattern);

/// The first match of `pattern` in `text`: the text matched, then each group's; empty when
/// there is none.
std::vector<std::string> FirstMatch(const std::string& text, const std::string& pattern);

/// One of the matches of `pattern` in a text.
struct PatternMatch {
    std::size_t position = 0;         ///< where it starts
    std::vector<std::string> groups;  ///< the text matched, then each group's
};

/// Every match of `pattern` in `text`, in order, none overlapping.
std::vector<PatternMatch> EveryMatch(const std::string& text, const std::string& pattern);
