// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckStatus.h"

#include <charconv>
#include <cmath>

#include "ntp/KissCode.h"

namespace {

// Turns what a run observed of each server into the text and state of a monitoring check.
// CheckOutput passes every observation through Judge, keeps the worst verdict for the status line
// and its state, then appends a perfdata entry per server. Judge and Measured both ask Distrust
// about the last answer, so a server reported as untrustworthy shows "U" instead of a figure. The
// functions keep no state between calls; everything comes from the observations and options passed
// in.
constexpr int kOffsetDecimals = 6;
/// The highest stratum a synchronised server can have; 16 means unsynchronised.
constexpr int kHighestStratum = 15;
constexpr int kUnsynchronisedLeap = 3;

const char* StateName(CheckState state) {
    switch (state) {
        case CheckState::Ok:
            return "OK";
        case CheckState::Warning:
            return "WARNING";
        case CheckState::Critical:
            return "CRITICAL";
        case CheckState::Unknown:
            // Unknown leaves the switch for the final return, so a value outside the four names
            // also reads as UNKNOWN.
            break;
    }
    return "UNKNOWN";
}

/// How bad a state is: the worst of several decides.
int Severity(CheckState state) {
    // The enum's own numbers are exit statuses and cannot rank the states: Unknown is 3 there but
    // counts as less bad than Warning (2) here.
    switch (state) {
        case CheckState::Ok:
            return 0;
        case CheckState::Unknown:
            return 1;
        case CheckState::Warning:
            return 2;
        case CheckState::Critical:
            break;
    }
    return 3;
}

std::string Fixed(double value) {
    char text[64];
    // std::to_chars ignores the locale, so the decimal mark stays a point, and it writes no
    // terminating zero, so the string must end at result.ptr. 0.0001234 becomes "0.000123".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kOffsetDecimals);
    return std::string(text, result.ptr);
}

/// A threshold as the user gave it: the shortest text that reads back as the same number.
std::string Shortest(double value) {
    // The shortest form of a double is at most 24 characters, so the buffer is ample. 0.5 gives
    // "0.5" and 1.0 gives "1".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Plural(std::size_t count, const char* noun) {
    return std::to_string(count) + ' ' + noun + (count == 1 ? "" : "s");
}

/// Why the answer `header` cannot be trusted, or nothing when it can.
std::string Distrust(const NTPPacket& header) {
    std::string reasons;
    // Puts a comma before every reason but the first. Stratum 16 with leap indicator 3 gives
    // "stratum 16 (unsynchronised), leap indicator 3 (unsynchronised)".
    const auto add = [&reasons](const std::string& reason) { reasons += (reasons.empty() ? "" : ", ") + reason; };
    if (header.stratum == 0) {
        const std::string code = KissCode(header);
        const std::string meaning = KissCodeMeaning(code);
        if (code.empty())
            add("stratum 0 without a kiss code");
        else
            add("kiss code " + code + " (" + (meaning.empty() ? "a code no standard gives" : meaning) + ")");
    } else if (header.stratum > kHighestStratum) {
        add("stratum " + std::to_string(header.stratum) +
            (header.stratum == kHighestStratum + 1 ? " (unsynchronised)" : " (not a valid stratum)"));
    }
    // Tested apart from the stratum, since a header can carry either sign without the other.
    if (LeapIndicator(header.li_vn_mode) == kUnsynchronisedLeap) add("leap indicator 3 (unsynchronised)");
    return reasons;
}

/// A perfdata label: as it stands when it holds only plain characters, otherwise in single
/// quotes; an equals sign or a quote, which no label may hold, becomes an underscore.
std::string Label(std::string label) {
    bool plain = true;
    // Takes a reference because the characters are replaced in place. The label "a b=c" becomes 'a
    // b_c', quotes included, because of its space.
    for (char& c : label) {
        if (c == '=' || c == '\'') c = '_';
        if (c == ' ' || c == '(' || c == ')' || c == '|') plain = false;
    }
    return plain ? label : "'" + label + "'";
}

// An absent threshold gives an empty text, so its semicolon still stands and the later fields keep
// their places.
std::string Threshold(const std::optional<double>& value) { return value ? Shortest(*value) : std::string(); }

/// Whether `server`'s offset can be believed: it answered, and its last answer can be trusted.
bool Measured(const ServerObservation& server) {
    return server.answers != 0 && !server.unresolved && (!server.lastAnswer || Distrust(*server.lastAnswer).empty());
}

std::string Perfdata(const std::string& label, const ServerObservation& server, const CheckOptions& options) {
    // With warning 0.5 and no critical threshold, an offset of 0.000123 gives
    // "offset=0.000123s;0.5;;".
    const std::string value = Measured(server) ? Fixed(server.offset) + "s" : "U";
    return Label(label) + "=" + value + ";" + Threshold(options.warning) + ";" + Threshold(options.critical) + ";";
}

}  // namespace

ServerVerdict Judge(const ServerObservation& server, const CheckOptions& options) {
    const CheckState silent = options.unknownIfNoAnswer ? CheckState::Unknown : CheckState::Critical;
    // Tested before the answer count: a server whose name does not resolve has no answers either,
    // and would otherwise be reported as merely silent.
    if (server.unresolved) return {silent, "the name of " + server.label + " does not resolve"};
    if (server.answers == 0) {
        if (server.sent == 0) return {silent, "no request was sent to " + server.label};
        return {silent, "no answer from " + server.label + " to " + Plural(server.sent, "request")};
    }
    // Trust comes before size: an answer from an unsynchronised server is CRITICAL however small
    // its offset. Without a stored header the offset alone decides.
    if (server.lastAnswer) {
        const std::string distrust = Distrust(*server.lastAnswer);
        if (!distrust.empty()) return {CheckState::Critical, server.label + " cannot be trusted: " + distrust};
    }
    const std::string offset = "offset " + Fixed(server.offset) + " s from " + server.label;
    // The sign counts for nothing in the comparison but stays in the sentence. With warning 0.5
    // and critical 1, an offset of -0.7 is WARNING, and one of exactly 0.5 is still OK because
    // only a larger size exceeds a threshold.
    const double size = std::fabs(server.offset);
    if (options.critical && size > *options.critical)
        return {CheckState::Critical, offset + " (over " + Shortest(*options.critical) + " s)"};
    if (options.warning && size > *options.warning)
        return {CheckState::Warning, offset + " (over " + Shortest(*options.warning) + " s)"};
    return {CheckState::Ok, offset};
}

CheckResult CheckOutput(const std::vector<ServerObservation>& servers, const CheckOptions& options) {
    std::vector<ServerVerdict> verdicts;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        // The verdict is stored before it is compared, so verdicts[worst] exists even on the first
        // pass, where server 0 is compared with itself.
        verdicts.push_back(Judge(servers[i], options));
        const int severity = Severity(verdicts[i].state);
        const int worstSeverity = Severity(verdicts[worst].state);
        // On a full tie the earlier server stays the worst, so the order of the servers settles
        // it.
        if (severity > worstSeverity ||
            (severity == worstSeverity && std::fabs(servers[i].offset) > std::fabs(servers[worst].offset)))
            worst = i;
    }
    CheckResult result;
    if (servers.empty()) {
        result.state = CheckState::Unknown;
        result.output = UnknownLine("no server to check");
        return result;
    }
    result.state = verdicts[worst].state;
    const bool several = servers.size() > 1;
    result.output = std::string("NTP ") + StateName(result.state) + ": " + verdicts[worst].sentence;
    if (several) result.output += ", worst of " + std::to_string(servers.size()) + " servers";
    std::string perfdata;
    // Entries follow the order of the servers, not their severity, and a single space separates
    // them.
    for (const ServerObservation& server : servers)
        perfdata += (perfdata.empty() ? "" : " ") +
                    Perfdata(several ? "offset_" + server.label : std::string("offset"), server, options);
    result.output += "|" + perfdata + "\n";
    if (several)
        for (const ServerVerdict& verdict : verdicts)
            result.output += std::string(StateName(verdict.state)) + ": " + verdict.sentence + "\n";
    return result;
}

std::string UnknownLine(const std::string& reason) { return "NTP UNKNOWN: " + reason + "\n"; }
