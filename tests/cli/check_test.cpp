// SPDX-License-Identifier: GPL-3.0-or-later
// --check as a monitoring system runs it, against servers of the test's own in a network
// namespace: the exit status, the status line and its performance data read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Program.h"
#include "support/ChildProcess.h"
#include "support/NetworkNamespace.h"
#include "support/ShiftedNtpServer.h"
#include "support/TextPatterns.h"
#include "support/UdpPeer.h"

namespace {

constexpr int kCheckTimeoutMs = 20000;
constexpr unsigned short kPort = 4123;

/// One perfdata item: label=value[unit];warn;crit;
struct Perfdata {
    std::string value;  ///< "U" when there is none
    std::string unit;
    std::string warning;
    std::string critical;
};

/// The perfdata of `line` (after its "|"), by label; an item of another shape fails the test.
std::map<std::string, Perfdata> ParsePerfdata(const std::string& line) {
    std::map<std::string, Perfdata> items;
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos) return items;
    const std::string item = R"(('[^']+'|[^ =']+)=(-?\d+\.\d+|U)(s?);([^; ]*);([^; ]*);(?: |$))";
    const std::string perfdata = line.substr(bar + 1);
    std::size_t covered = 0;
    for (const PatternMatch& match : EveryMatch(perfdata, item)) {
        EXPECT_EQ(match.position, covered) << "perfdata: " << perfdata;
        covered = match.position + match.groups[0].size();
        const std::vector<std::string>& groups = match.groups;
        items[groups[1]] = Perfdata{groups[2], groups[3], groups[4], groups[5]};
    }
    EXPECT_EQ(covered, perfdata.size()) << "perfdata: " << perfdata;
    return items;
}

/// The offset a status line's text gives, as it prints it; empty when it gives none.
std::string OffsetText(const std::string& line) {
    const std::vector<std::string> match = FirstMatch(line, R"(offset (-?\d+\.\d{6}) s from )");
    return match.empty() ? std::string() : match[1];
}

struct CheckCase {
    const char* what;
    std::vector<std::string> arguments;  ///< after --check
    int exitCode;
    std::vector<std::string> lines;  ///< each line up to its "|", as a pattern; "~" stands for the offset
    std::vector<std::string> labels; ///< the perfdata labels, in the order given
    double offset;                   ///< seconds the first server's offset lies near
};

/// A server that says `says` of itself and otherwise behaves.
ServerHabits Saying(const ShiftedAnswer& says) {
    ServerHabits habits;
    habits.says = says;
    return habits;
}

/// `pattern` with its "~" for an offset and the rest taken as it stands.
std::string Pattern(const std::string& pattern) {
    std::string escaped;
    for (const char c : pattern) {
        if (c == '~') {
            escaped += R"(-?\d+\.\d{6})";
            continue;
        }
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

TEST(Check, JudgesEachServerAndTheWorstDecides) {
    NetworkNamespace ns("hl-check-" + std::to_string(getpid()),
                        "127.0.0.2 intime.test\n127.0.0.3 ahead.test\n127.0.0.4 silent.test\n"
                        "127.0.0.5 unsynced.test\n127.0.0.6 stratum16.test\n127.0.0.7 kiss.test\n");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    std::vector<std::unique_ptr<ShiftedNtpServer>> servers;
    std::unique_ptr<UdpPeer> silent;
    {
        ScopedNamespaceEntry inside(ns);
        ASSERT_TRUE(inside.Entered());
        using std::chrono::milliseconds;
        servers.push_back(std::make_unique<ShiftedNtpServer>("127.0.0.2", kPort, milliseconds(0)));
        servers.push_back(std::make_unique<ShiftedNtpServer>("127.0.0.3", kPort, milliseconds(50)));
        servers.push_back(std::make_unique<ShiftedNtpServer>("::1", kPort, milliseconds(0)));
        servers.push_back(
            std::make_unique<ShiftedNtpServer>("127.0.0.5", kPort, milliseconds(0), Saying(ShiftedAnswer{3, 2, {}})));
        servers.push_back(
            std::make_unique<ShiftedNtpServer>("127.0.0.6", kPort, milliseconds(0), Saying(ShiftedAnswer{0, 16, {}})));
        servers.push_back(std::make_unique<ShiftedNtpServer>("127.0.0.7", kPort, milliseconds(0),
                                                             Saying(ShiftedAnswer{0, 0, {'R', 'A', 'T', 'E'}})));
        silent = std::make_unique<UdpPeer>("127.0.0.4", kPort);
    }
    for (const auto& server : servers) ASSERT_TRUE(server->Running()) << server->Error();
    ASSERT_TRUE(silent->Bound()) << silent->error;

    const CheckCase cases[] = {
        {"in time", {"-n", "3", "-w", "0.025", "-c", "0.1", "intime.test:4123"}, 0,
         {"NTP OK: offset ~ s from intime.test:4123"}, {"offset"}, 0},
        {"in time over IPv6", {"-n", "3", "-w", "0.025", "-c", "0.1", "[::1]:4123"}, 0,
         {"NTP OK: offset ~ s from [::1]:4123"}, {"offset"}, 0},
        {"in time, three requests, without thresholds", {"-n", "3", "-d", "50", "127.0.0.2:4123"}, 0,
         {"NTP OK: offset ~ s from 127.0.0.2:4123"}, {"offset"}, 0},
        {"50 ms ahead, over the warning threshold", {"-n", "3", "-w", "0.025", "-c", "0.1", "ahead.test:4123"}, 1,
         {"NTP WARNING: offset ~ s from ahead.test:4123 (over 0.025 s)"}, {"offset"}, 0.05},
        {"50 ms ahead, over the critical threshold", {"-n", "3", "-w", "0.01", "-c", "0.025", "ahead.test:4123"}, 2,
         {"NTP CRITICAL: offset ~ s from ahead.test:4123 (over 0.025 s)"}, {"offset"}, 0.05},
        {"silent", {"-w", "0.5", "-c", "1", "-n", "2", "silent.test:4123"}, 2,
         {"NTP CRITICAL: no answer from silent.test:4123 to 2 requests"}, {"offset"}, 0},
        {"silent, unknown if no answer", {"--unknown-if-no-answer", "silent.test:4123"}, 3,
         {"NTP UNKNOWN: no answer from silent.test:4123 to 1 request"}, {"offset"}, 0},
        {"a name that does not resolve", {"nowhere.test:4123"}, 2,
         {"NTP CRITICAL: the name of nowhere.test:4123 does not resolve"}, {"offset"}, 0},
        {"leap indicator 3", {"-w", "0.5", "-c", "1", "unsynced.test:4123"}, 2,
         {"NTP CRITICAL: unsynced.test:4123 cannot be trusted: leap indicator 3 (unsynchronised)"}, {"offset"}, 0},
        {"stratum 16", {"-w", "0.5", "-c", "1", "stratum16.test:4123"}, 2,
         {"NTP CRITICAL: stratum16.test:4123 cannot be trusted: stratum 16 (unsynchronised)"}, {"offset"}, 0},
        {"a kiss code", {"-w", "0.5", "-c", "1", "kiss.test:4123"}, 2,
         {"NTP CRITICAL: kiss.test:4123 cannot be trusted: kiss code RATE (rate exceeded: the server asks for "
          "fewer requests)"},
         {"offset"}, 0},
        {"several: a warning beside an OK",
         {"-n", "3", "-w", "0.025", "-c", "0.1", "intime.test:4123,ahead.test:4123"}, 1,
         {"NTP WARNING: offset ~ s from ahead.test:4123 (over 0.025 s), worst of 2 servers",
          "OK: offset ~ s from intime.test:4123", "WARNING: offset ~ s from ahead.test:4123 (over 0.025 s)"},
         {"offset_intime.test:4123", "offset_ahead.test:4123"}, 0},
        {"several: no answer is worse than a warning",
         {"-n", "3", "-w", "0.025", "-c", "0.1", "intime.test:4123", "ahead.test:4123", "silent.test:4123"}, 2,
         {"NTP CRITICAL: no answer from silent.test:4123 to 3 requests, worst of 3 servers",
          "OK: offset ~ s from intime.test:4123", "WARNING: offset ~ s from ahead.test:4123 (over 0.025 s)",
          "CRITICAL: no answer from silent.test:4123 to 3 requests"},
         {"offset_intime.test:4123", "offset_ahead.test:4123", "offset_silent.test:4123"}, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"--check"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess horalith(ns.Inside(Horalith(arguments)), ErrorOutput::Apart);
        ASSERT_TRUE(horalith.WaitForExit(kCheckTimeoutMs)) << horalith.Output();
        EXPECT_EQ(horalith.exitCode, c.exitCode) << horalith.Output() << horalith.Errors();

        // Nothing but the check's lines on standard output.
        const std::vector<std::string> lines = Lines(horalith.Output());
        ASSERT_EQ(lines.size(), c.lines.size()) << horalith.Output();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string text = i == 0 ? lines[0].substr(0, lines[0].find('|')) : lines[i];
            EXPECT_TRUE(MatchesWhole(text, Pattern(c.lines[i]))) << text;
        }

        // The perfdata read back: a label per server, each with the thresholds given and the
        // offset the server's line shows, or "U" where there is none to believe.
        const std::map<std::string, Perfdata> perfdata = ParsePerfdata(lines[0]);
        ASSERT_EQ(perfdata.size(), c.labels.size()) << lines[0];
        const auto option = [&c](const std::string& name) {
            for (std::size_t i = 0; i + 1 < c.arguments.size(); ++i)
                if (c.arguments[i] == name) return c.arguments[i + 1];
            return std::string();
        };
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            SCOPED_TRACE(c.labels[i]);
            ASSERT_EQ(perfdata.count(c.labels[i]), 1U) << lines[0];
            const Perfdata& item = perfdata.at(c.labels[i]);
            EXPECT_EQ(item.warning, option("-w"));
            EXPECT_EQ(item.critical, option("-c"));
            const std::string& serverLine = c.labels.size() == 1 ? lines[0] : lines[i + 1];
            const std::string offset = OffsetText(serverLine);
            if (offset.empty()) {
                EXPECT_EQ(item.value, "U");
                continue;
            }
            EXPECT_EQ(item.value, offset);
            EXPECT_EQ(item.unit, "s");
            // Within the margin the thresholds leave: each offset may be off by half a round
            // trip that a busy machine stretches, and the median of three takes out most of it.
            if (i == 0) {
                EXPECT_LT(std::abs(std::stod(offset) - c.offset), 0.025) << offset;
            }
        }
    }
}

}  // namespace
