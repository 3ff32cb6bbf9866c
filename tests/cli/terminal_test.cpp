// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal mode against real peers, each test in a network namespace of its own:
// answers from a real chronyd with their seven lines, summary and record; a server that
// never answers; listening until a signal, with the record of what arrived.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Program.h"
#include "endpoint/NTPSocket.h"
#include "support/ChildProcess.h"
#include "support/Chronyd.h"
#include "support/NetworkNamespace.h"
#include "support/RecordCheck.h"
#include "support/ShiftedNtpServer.h"
#include "support/UdpPeer.h"

namespace {

/// `errors` without the lines that give the cause of a set-up line in the namespace (the
/// port taken by chronyd, no multicast route): what is left would be a fault.
std::string ErrorsBeyondSetUpCauses(const std::string& errors) {
    std::string left;
    std::size_t start = 0;
    for (std::size_t end; (end = errors.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = errors.substr(start, end - start);
        if (line != "horalith: cannot bind the NTP port: Address already in use" &&
            line != "horalith: cannot bind the NTP port for IPv6: Address already in use" &&
            line != "horalith: cannot join the NTP multicast group 224.0.1.1: No such device" &&
            line != "horalith: cannot join the NTP multicast group ff02::101: No such device" &&
            line != "horalith: cannot join the NTP multicast group ff05::101: No such device")
            left += line + '\n';
    }
    return left + errors.substr(start);
}

constexpr int kRunTimeoutMs = 20000;
constexpr int kLinesTimeoutMs = 5000;
constexpr std::size_t kReportLines = 7;

/// A namespace name no other test uses at the same time.
std::string NamespaceName() {
    static int made = 0;
    return "hl-cli-" + std::to_string(getpid()) + "-" + std::to_string(++made);
}

bool WaitForLines(const ChildProcess& child, std::size_t count) {
    for (int waited = 0; waited < kLinesTimeoutMs; waited += 20) {
        if (Lines(child.Output()).size() >= count) return true;
        usleep(20000);
    }
    return false;
}

/// Each line of a report, by its place in the seven; a zero timestamp shows as "Invalid".
const std::string kTime = R"((\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}|Invalid))";
const std::regex kReportShape[kReportLines] = {
    std::regex(R"(Msg \d+ \S+ Mode: \d\([a-z ]+\) LI: \d VN: \d Stratum: \d+ Poll: \d+ Precision \d+\.\d{6} )"
               R"(Refid=\S* Delay=\d+\.\d{3} Disp=\d+\.\d{3})"),
    std::regex("Ref time=" + kTime), std::regex("Org=" + kTime), std::regex("Rec=" + kTime),
    std::regex("Xmt=" + kTime), std::regex("Sys=" + kTime),
    std::regex(R"(Offset=-?\d+\.\d{3},Roundtrip delay=-?\d+\.\d{4})"),
};

/// The seven lines from `first` on; each must have its shape.
std::vector<std::string> Report(const std::vector<std::string>& lines, std::size_t first) {
    std::vector<std::string> report(lines.begin() + first, lines.begin() + first + kReportLines);
    for (std::size_t i = 0; i < kReportLines; ++i)
        EXPECT_TRUE(std::regex_match(report[i], kReportShape[i])) << "line " << i << ": " << report[i];
    return report;
}

QJsonObject Parsed(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

std::string Fixed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

/// "min/mean/max" of the record's `key` as the summary prints it.
std::string MinMeanMax(const std::vector<std::string>& records, const char* key) {
    std::vector<double> values;
    for (const std::string& record : records) values.push_back(Parsed(record).value(key).toDouble());
    double sum = 0;
    for (double value : values) sum += value;
    return Fixed(*std::min_element(values.begin(), values.end())) + "/" + Fixed(sum / values.size()) + "/" +
           Fixed(*std::max_element(values.begin(), values.end()));
}

/// The seconds a summary line gives as elapsed, as it prints them.
std::string Elapsed(const std::string& summary) {
    std::smatch match;
    std::regex_search(summary, match, std::regex(R"(, elapsed (\d+\.\d{3}) s,)"));
    return match.empty() ? "-1" : match[1].str();
}

TEST(Terminal, ReportsEveryAnswerOfARunOverEitherFamilyAndRecordsIt) {
    struct Case {
        const char* family;
        const char* server;  ///< chronyd's address, named ntp.test in the namespace
        std::vector<std::string> setUpLines;
    };
    // chronyd holds port 123 of its address, so the endpoint of that family sends from
    // another port; the namespace has no multicast routes.
    const Case cases[] = {
        {"IPv4", "127.0.0.2", {kPortInUseLine, kNoMulticastLine, kNoMulticastLine6}},
        {"IPv6", "::1", {kNoMulticastLine, kPortInUseLine6, kNoMulticastLine6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        NetworkNamespace ns(NamespaceName(), std::string(c.server) + " ntp.test\n");
        ASSERT_TRUE(ns.Ready()) << ns.error;
        ChronydServer chronyd(c.server, 123, &ns);
        ASSERT_TRUE(chronyd.Running()) << chronyd.error;
        TempDir dir;
        const std::string record = dir.path() + "/record.jsonl";

        ChildProcess horalith(ns.Inside(Horalith({"-t", "-n", "3", "-d", "100", "-r", record, "ntp.test"})),
                              ErrorOutput::Apart);
        ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
        EXPECT_EQ(horalith.exitCode, 0) << horalith.Output();
        EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

        const std::vector<std::string> lines = Lines(horalith.Output());
        const std::size_t setUp = c.setUpLines.size();
        ASSERT_EQ(lines.size(), setUp + 3 * kReportLines + 1) << horalith.Output();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(setUp)), c.setUpLines);
        const std::vector<std::string> records = Lines(ReadFile(record));
        ASSERT_EQ(records.size(), 3U);
        for (std::size_t answer = 0; answer < 3; ++answer) {
            const std::vector<std::string> report = Report(lines, setUp + answer * kReportLines);
            // The server's name is looked up on a worker when its first answer comes; on a
            // busy machine the worker may not have answered within the name waits of these
            // answers, which then show the address. Either is right; that the name is used
            // once it has come is the signal test's.
            const std::string number = "Msg " + std::to_string(answer) + " ";
            const bool byName = report[0].rfind(number + "ntp.test Mode: 4(server) ", 0) == 0;
            const bool byAddress = report[0].rfind(number + c.server + " Mode: 4(server) ", 0) == 0;
            EXPECT_TRUE(byName || byAddress) << report[0];
            EXPECT_EQ(RecordDisagreement(records[answer], report), "");
            const QJsonObject parsed = Parsed(records[answer]);
            EXPECT_EQ(parsed.value("sender").toString(), c.server);
            EXPECT_EQ(parsed.value("length").toInt(), 48);
        }
        EXPECT_EQ(lines.back(), "Summary: sent 3, received 3, answers 3, unanswered 0, elapsed " +
                                    Elapsed(lines.back()) + " s, offset min/mean/max " +
                                    MinMeanMax(records, "offset") + " s, delay min/mean/max " +
                                    MinMeanMax(records, "delay") + " s");
    }
}

TEST(Terminal, AChronydOnAnotherPortIsAskedThereAndNamedWithIt) {
    NetworkNamespace ns(NamespaceName(), "127.0.0.2 ntp.test\n");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    ChronydServer chronyd("127.0.0.2", 11123, &ns);
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    TempDir dir;
    const std::string record = dir.path() + "/record.jsonl";

    // The same host on a port where nothing listens gets none of the answers.
    ChildProcess horalith(
        ns.Inside(Horalith({"-t", "-n", "2", "-d", "100", "-r", record, "ntp.test:11123", "127.0.0.2:11124"})),
        ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

    // Port 123 is free in the namespace: the missing multicast routes give the only set-up lines.
    const std::vector<std::string> lines = Lines(horalith.Output());
    ASSERT_EQ(lines.size(), 2 + 2 * kReportLines + 3) << horalith.Output();
    const std::vector<std::string> records = Lines(ReadFile(record));
    ASSERT_EQ(records.size(), 2U);
    for (std::size_t answer = 0; answer < 2; ++answer) {
        const std::vector<std::string> report = Report(lines, 2 + answer * kReportLines);
        const std::string number = "Msg " + std::to_string(answer) + " ";
        const bool byName = report[0].rfind(number + "ntp.test:11123 Mode: 4(server) ", 0) == 0;
        const bool byAddress = report[0].rfind(number + "127.0.0.2:11123 Mode: 4(server) ", 0) == 0;
        EXPECT_TRUE(byName || byAddress) << report[0];
        EXPECT_EQ(RecordDisagreement(records[answer], report), "");
        const QJsonObject server = Parsed(records[answer]).value("server").toObject();
        EXPECT_EQ(server.value("given").toString(), "ntp.test:11123");
        EXPECT_EQ(server.value("address").toString(), "127.0.0.2");
        EXPECT_EQ(server.value("port").toInt(), 11123);
    }
    EXPECT_EQ(lines[lines.size() - 3].rfind("Summary (ntp.test:11123): sent 2, answers 2, unanswered 0, ", 0), 0U)
        << lines[lines.size() - 3];
    EXPECT_EQ(lines[lines.size() - 2].rfind("Summary (127.0.0.2:11124): sent 2, answers 0, unanswered 2, ", 0), 0U)
        << lines[lines.size() - 2];

    // A port no server can have is refused before anything is sent.
    ChildProcess refused(ns.Inside(Horalith({"-t", "ntp.test:65536"})), ErrorOutput::Apart);
    ASSERT_TRUE(refused.WaitForExit(kRunTimeoutMs));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.Errors(), "horalith: \"ntp.test:65536\": the port must be a number from 1 to 65535.\n");
    EXPECT_EQ(refused.Output(), "");
}

TEST(Terminal, ASilentServerEndsTheRunWithStatusOne) {
    NetworkNamespace ns(NamespaceName(), "");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    std::unique_ptr<UdpPeer> server;
    {
        ScopedNamespaceEntry inside(ns);
        ASSERT_TRUE(inside.Entered());
        server = std::make_unique<UdpPeer>("127.0.0.7", 123);
    }
    ASSERT_TRUE(server->Bound()) << server->error;

    // Refused settings send nothing.
    for (const char* refused : {"-n0", "-d60001"}) {
        ChildProcess horalith(ns.Inside(Horalith({"-t", refused, "127.0.0.7"})));
        ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs));
        EXPECT_EQ(horalith.exitCode, 2) << refused;
    }

    ChildProcess horalith(ns.Inside(Horalith({"-t", "-n", "2", "-d", "50", "127.0.0.7"})), ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs));
    EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");
    const std::vector<std::string> lines = Lines(horalith.Output());
    ASSERT_EQ(lines.size(), 4U) << horalith.Output();
    EXPECT_EQ(lines[0], kPortInUseLine);
    EXPECT_EQ(lines[1], kNoMulticastLine);
    EXPECT_EQ(lines[2], kNoMulticastLine6);
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(Summary: sent 2, received 0, answers 0, unanswered 2, )"
                                                      R"(elapsed \d+\.\d{3} s, offset min/mean/max -/-/- s, )"
                                                      R"(delay min/mean/max -/-/- s)")))
        << lines[3];
    // After the last request the run waits at least a second for late answers.
    EXPECT_GE(std::stod(Elapsed(lines[3])), 1.0);

    int requests = 0;
    for (Datagram request; server->Receive(request);) {
        EXPECT_EQ(request.size(), 48U);
        EXPECT_EQ(request[0], 0x1B);
        ++requests;
    }
    EXPECT_EQ(requests, 2);
}

/// The records of `records` whose server was given as `given`.
std::vector<std::string> RecordsOf(const std::vector<std::string>& records, const QString& given) {
    std::vector<std::string> of;
    for (const std::string& record : records)
        if (Parsed(record).value("server").toObject().value("given").toString() == given) of.push_back(record);
    return of;
}

TEST(Terminal, ThreeServersSideBySideAndTheOneAheadDisagrees) {
    NetworkNamespace ns(NamespaceName(), "127.0.0.2 ntp1.test\n127.0.0.3 ntp2.test\n127.0.0.4 ahead.test\n");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    ChronydServer ntp1("127.0.0.2", 123, &ns);
    ASSERT_TRUE(ntp1.Running()) << ntp1.error;
    ChronydServer ntp2("127.0.0.3", 123, &ns);
    ASSERT_TRUE(ntp2.Running()) << ntp2.error;
    std::unique_ptr<ShiftedNtpServer> ahead;
    {
        ScopedNamespaceEntry inside(ns);
        ASSERT_TRUE(inside.Entered());
        ahead = std::make_unique<ShiftedNtpServer>("127.0.0.4", 123, std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(ahead->Running()) << ahead->Error();
    TempDir dir;
    const std::string record = dir.path() + "/record.jsonl";

    // Commas and separate arguments alike.
    ChildProcess horalith(
        ns.Inside(Horalith({"-t", "-n", "10", "-d", "200", "-r", record, "ntp1.test,ntp2.test", "ahead.test"})),
        ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 0) << horalith.Output();
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

    const std::vector<std::string> lines = Lines(horalith.Output());
    ASSERT_EQ(lines.size(), 3 + 30 * kReportLines + 3 + 1) << horalith.Output();
    const std::vector<std::string> records = Lines(ReadFile(record));
    ASSERT_EQ(records.size(), 30U);
    for (std::size_t answer = 0; answer < 30; ++answer) {
        const std::vector<std::string> report = Report(lines, 3 + answer * kReportLines);
        EXPECT_EQ(RecordDisagreement(records[answer], report), "");
        // The server as given, at the address the answer came from.
        const QJsonObject server = Parsed(records[answer]).value("server").toObject();
        EXPECT_EQ(server.value("address").toString(), Parsed(records[answer]).value("sender").toString());
    }

    const struct {
        QString given;
        std::string disagrees;
    } servers[] = {{"ntp1.test", ""}, {"ntp2.test", ""}, {"ahead.test", ", disagrees with the other servers"}};
    const std::size_t first = lines.size() - 4;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<std::string> of = RecordsOf(records, servers[i].given);
        ASSERT_EQ(of.size(), 10U) << servers[i].given.toStdString();
        EXPECT_EQ(lines[first + i], "Summary (" + servers[i].given.toStdString() +
                                        "): sent 10, answers 10, unanswered 0, offset min/mean/max " +
                                        MinMeanMax(of, "offset") + " s, delay min/mean/max " + MinMeanMax(of, "delay") +
                                        " s" + servers[i].disagrees);
    }
    // Each offset lies within half its round trip of 50 ms, and a millisecond or two more
    // for the whole milliseconds of our timestamps.
    for (const std::string& answer : RecordsOf(records, "ahead.test")) {
        const QJsonObject parsed = Parsed(answer);
        EXPECT_LE(std::abs(parsed.value("offset").toDouble() - 0.05), parsed.value("delay").toDouble() / 2 + 0.002)
            << answer;
    }
    EXPECT_EQ(lines.back(), "Summary: sent 30, received 30, answers 30, unanswered 0, elapsed " +
                                Elapsed(lines.back()) + " s, offset min/mean/max " + MinMeanMax(records, "offset") +
                                " s, delay min/mean/max " + MinMeanMax(records, "delay") + " s");
}

TEST(Terminal, EveryAddressOfANameBesideAServerThatCannotBeResolved) {
    NetworkNamespace ns(NamespaceName(), "127.0.0.2 pool.test\n127.0.0.3 pool.test\n");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    ChronydServer first("127.0.0.2", 123, &ns);
    ASSERT_TRUE(first.Running()) << first.error;
    ChronydServer second("127.0.0.3", 123, &ns);
    ASSERT_TRUE(second.Running()) << second.error;

    ChildProcess horalith(ns.Inside(Horalith({"-t", "-a", "-n", "2", "-d", "100", "pool.test", "nowhere.test"})),
                          ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

    // Each tick: the line for the name that does not resolve, and an answer from each address.
    const std::vector<std::string> lines = Lines(horalith.Output());
    ASSERT_EQ(lines.size(), 3 + 2 * (1 + 2 * kReportLines) + 3 + 1) << horalith.Output();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kNoAddressLine), 2);
    const std::string figures = R"(, offset min/mean/max \S+ s, delay min/mean/max \S+ s)";
    const std::regex expected[] = {
        std::regex(R"(Summary \(pool\.test \(127\.0\.0\.2\)\): sent 2, answers 2, unanswered 0)" + figures),
        std::regex(R"(Summary \(pool\.test \(127\.0\.0\.3\)\): sent 2, answers 2, unanswered 0)" + figures),
        std::regex(R"(Summary \(nowhere\.test\): sent 2, answers 0, unanswered 2, offset min/mean/max -/-/- s, )"
                   R"(delay min/mean/max -/-/- s)"),
        std::regex(R"(Summary: sent 6, received 4, answers 4, unanswered 2, elapsed .*)"),
    };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(std::regex_match(lines[lines.size() - 4 + i], expected[i])) << lines[lines.size() - 4 + i];
}

TEST(Terminal, ListensUntilASignalAndRecordsWhatArrived) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        NetworkNamespace ns(NamespaceName(), "127.0.0.3 peer.test\n");
        ASSERT_TRUE(ns.Ready()) << ns.error;
        TempDir dir;
        const std::string record = dir.path() + "/record.jsonl";
        std::ofstream(record) << "{\"earlier\":true}\n";

        ChildProcess horalith(ns.Inside(Horalith({"-t", "-r", record})), ErrorOutput::Apart);
        // Port 123 is free in the namespace: the missing multicast routes give the only set-up lines.
        ASSERT_TRUE(WaitForLines(horalith, 2)) << horalith.Errors();
        // The peer's name is looked up on a worker when its first broadcast comes; on a busy
        // machine it may take longer than that report's name wait, which then shows the
        // address. Broadcasts go on, one at a time, until one is shown by name.
        std::size_t broadcasts = 0;
        {
            ScopedNamespaceEntry inside(ns);
            ASSERT_TRUE(inside.Entered());
            UdpPeer peer("127.0.0.3");
            ASSERT_TRUE(peer.SendTo(Datagram(5, 'x'), "127.0.0.1", 123));
            ASSERT_TRUE(WaitForLines(horalith, 3)) << horalith.Output();
            bool named = false;
            while (!named) {
                ASSERT_LT(broadcasts, 10U) << horalith.Output();
                ASSERT_TRUE(peer.SendTo(NtpBroadcast(), "127.0.0.1", 123));
                ++broadcasts;
                ASSERT_TRUE(WaitForLines(horalith, 3 + broadcasts * kReportLines)) << horalith.Output();
                named = Lines(horalith.Output())[3 + (broadcasts - 1) * kReportLines].find(" peer.test ") !=
                        std::string::npos;
            }
        }
        horalith.Signal(signal);
        ASSERT_TRUE(horalith.WaitForExit(kLinesTimeoutMs));
        EXPECT_EQ(horalith.exitCode, 0);
        EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

        const std::vector<std::string> lines = Lines(horalith.Output());
        ASSERT_EQ(lines.size(), 3 + broadcasts * kReportLines + 1) << horalith.Output();
        EXPECT_EQ(lines[0], kNoMulticastLine);
        EXPECT_EQ(lines[1], kNoMulticastLine6);
        EXPECT_EQ(lines[2], kNotNTPLine);
        const std::size_t last = broadcasts - 1;
        const std::vector<std::string> report = Report(lines, 3 + last * kReportLines);
        EXPECT_EQ(report[0].rfind("Msg " + std::to_string(last) + " peer.test Mode: 5(broadcast) ", 0), 0U)
            << report[0];
        EXPECT_EQ(lines.back().rfind("Summary: sent 0, received " + std::to_string(broadcasts) +
                                         ", answers 0, unanswered 0, elapsed ",
                                     0),
                  0U)
            << lines.back();

        // What the file held stays; each message adds its line.
        const std::vector<std::string> records = Lines(ReadFile(record));
        ASSERT_EQ(records.size(), 2 + broadcasts);
        EXPECT_EQ(records[0], "{\"earlier\":true}");
        const QJsonObject notNTP = Parsed(records[1]);
        EXPECT_EQ(notNTP.value("kind").toString(), "non-ntp");
        EXPECT_EQ(notNTP.value("sender").toString(), "127.0.0.3");
        EXPECT_EQ(notNTP.value("length").toInt(), 5);
        EXPECT_EQ(RecordDisagreement(records.back(), report), "");
        EXPECT_EQ(Parsed(records.back()).value("sender_name").toString(), "peer.test");
    }
}

}  // namespace
