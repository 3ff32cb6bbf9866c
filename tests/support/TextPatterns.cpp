// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextPatterns.h"

#include <regex>

namespace {

std::vector<std::string> Groups(const std::smatch& match) {
    std::vector<std::string> groups;
    for (const auto& group : match) groups.push_back(group.str());
    return groups;
}

}  // namespace

bool MatchesWhole(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

std::vector<std::string> FirstMatch(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) return {};
    return Groups(match);
}

std::vector<PatternMatch> EveryMatch(const std::string& text, const std::string& pattern) {
    const std::regex compiled(pattern);
    std::vector<PatternMatch> matches;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), compiled); match != std::sregex_iterator();
         ++match)
        matches.push_back({static_cast<std::size_t>(match->position()), Groups(*match)});
    return matches;
}
