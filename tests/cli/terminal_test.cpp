// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal mode against real peers, each test in a network namespace of its own:
// answers from a real chronyd with their seven lines, summary and record; a server that
// never answers; duplicated, missing, strange and forged answers; five thousand servers;
// listening until a signal, with the record of what arrived; standard output and a record
// that cannot be written, while the run and the answers go on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Program.h"
#include "endpoint/NTPSocket.h"
#include "support/ChildProcess.h"
#include "support/Chronyd.h"
#include "support/EveryAddressNtpServer.h"
#include "support/NetworkNamespace.h"
#include "support/RecordCheck.h"
#include "support/ShiftedNtpServer.h"
#include "support/SmallTmpfs.h"
#include "support/TextPatterns.h"
#include "support/UdpPeer.h"

namespace {

/// `errors` without the lines that give the cause of a set-up line in the namespace (the
/// port taken by chronyd, no multicast route): what is left would be a fault.
std::string ErrorsBeyondSetUpCauses(const std::string& errors) {
    // Goes through the text line by line: the loop's condition finds the next line end, and
    // `start` then moves past it. A line is dropped only when it equals one of the five exactly,
    // so the same failure with another cause stays in the result.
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
    // Text after the last line end is kept as it is, even a set-up cause cut short, so output that
    // breaks off shows up as a fault.
    return left + errors.substr(start);
}

// The limit for a whole run; the test with five thousand servers takes three times as much.
constexpr int kRunTimeoutMs = 20000;
constexpr int kLinesTimeoutMs = 5000;
constexpr std::size_t kReportLines = 7;

/// A namespace name no other test uses at the same time.
std::string NamespaceName() {
    // The process id separates test programs running at the same time, the counter the namespaces
    // of one program; a test that loops over cases asks for a new name each time round.
    static int made = 0;
    return "hl-cli-" + std::to_string(getpid()) + "-" + std::to_string(++made);
}

// Looks every 20 ms, 250 times at most. More lines than `count` are fine too, since the program
// may have printed on in the meantime.
bool WaitForLines(const ChildProcess& child, std::size_t count) {
    for (int waited = 0; waited < kLinesTimeoutMs; waited += 20) {
        if (Lines(child.Output()).size() >= count) return true;
        usleep(20000);
    }
    return false;
}

/// Each line of a report, by its place in the seven; a zero timestamp shows as "Invalid".
const std::string kTime = R"((\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}|Invalid))";
// Built from kTime, which therefore has to stand above it: variables of one source file are
// initialised from top to bottom. These are the shapes without --fine, with milliseconds in the
// times, three decimals in the offset and four in the delay.
const std::string kReportShape[kReportLines] = {
    R"(Msg \d+ \S+ Mode: \d\([a-z ]+\) LI: \d VN: \d Stratum: \d+ Poll: \d+ Precision \d+\.\d{6} )"
    R"(Refid=\S* Delay=\d+\.\d{3} Disp=\d+\.\d{3})",
    "Ref time=" + kTime, "Org=" + kTime, "Rec=" + kTime, "Xmt=" + kTime, "Sys=" + kTime,
    R"(Offset=-?\d+\.\d{3},Roundtrip delay=-?\d+\.\d{4})",
};

/// The seven lines from `first` on; each must have its shape.
std::vector<std::string> Report(const std::vector<std::string>& lines, std::size_t first) {
    // `lines` must hold seven lines from `first` on, as nothing is checked here; callers compare
    // the number of lines before they call.
    std::vector<std::string> report(lines.begin() + first, lines.begin() + first + kReportLines);
    // A wrong shape is noted as a failure but does not end the helper, so the caller still gets
    // its seven lines and can compare them with the record.
    for (std::size_t i = 0; i < kReportLines; ++i)
        EXPECT_TRUE(MatchesWhole(report[i], kReportShape[i])) << "line " << i << ": " << report[i];
    return report;
}

/// A ShiftedNtpServer on port 123 of `address` inside `ns`.
std::unique_ptr<ShiftedNtpServer> ShiftedServerIn(const NetworkNamespace& ns, const char* address,
                                                  std::chrono::milliseconds shift) {
    // The server is built before this entry is undone at the return, so its socket is created in
    // the namespace and stays there. The caller has to check Running() itself.
    ScopedNamespaceEntry inside(ns);
    EXPECT_TRUE(inside.Entered());
    return std::make_unique<ShiftedNtpServer>(address, 123, shift);
}

// Text that is no JSON object gives an empty object, so a broken record line fails the comparisons
// that follow instead of stopping the test program.
QJsonObject Parsed(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// Six decimals, as in the summary's figures: 0.0123456 becomes "0.012346".
std::string Fixed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

/// "min/mean/max" of the record's `key` as the summary prints it.
std::string MinMeanMax(const std::vector<std::string>& records, const char* key) {
    // Needs at least one record, because the smallest and largest value of an empty list cannot be
    // read; callers assert the number first. Values of 0.001, 0.002 and 0.006 give
    // "0.001000/0.003000/0.006000".
    std::vector<double> values;
    for (const std::string& record : records) values.push_back(Parsed(record).value(key).toDouble());
    double sum = 0;
    for (double value : values) sum += value;
    return Fixed(*std::min_element(values.begin(), values.end())) + "/" + Fixed(sum / values.size()) + "/" +
           Fixed(*std::max_element(values.begin(), values.end()));
}

/// The seconds a summary line gives as elapsed, as it prints them.
std::string Elapsed(const std::string& summary) {
    // The elapsed time cannot be known beforehand, so the tests copy it from the line itself into
    // the text they expect, and everything else in that line is compared exactly. Without a match
    // "-1" makes the comparison fail, and as a number it lies below any lower limit.
    const std::vector<std::string> match = FirstMatch(summary, R"(, elapsed (\d+\.\d{3}) s,)");
    return match.empty() ? "-1" : match[1];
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
    // Each family gets a namespace and a chronyd of its own, so port 123 is taken in one family at
    // a time and the set-up lines differ as the table says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // The hosts line serves both ways: the program finds the address for ntp.test, and the
        // name for the address an answer came from.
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
        // Three set-up lines, three reports of seven lines and the summary make 25. It has to hold
        // before the lines are addressed by position below.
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
            // rfind with position 0 finds the text only at the very start, so this asks whether
            // the line begins with it. Messages are numbered from 0.
            const bool byName = report[0].rfind(number + "ntp.test Mode: 4(server) ", 0) == 0;
            const bool byAddress = report[0].rfind(number + c.server + " Mode: 4(server) ", 0) == 0;
            EXPECT_TRUE(byName || byAddress) << report[0];
            EXPECT_EQ(RecordDisagreement(records[answer], report), "");
            const QJsonObject parsed = Parsed(records[answer]);
            EXPECT_EQ(parsed.value("sender").toString(), c.server);
            EXPECT_EQ(parsed.value("length").toInt(), 48);
        }
        // Smallest, mean and largest value are worked out again from the record, so the summary
        // has to agree with it to the last printed digit.
        EXPECT_EQ(lines.back(), "Summary: sent 3, received 3, answers 3, unanswered 0, elapsed " +
                                    Elapsed(lines.back()) + " s, offset min/mean/max " +
                                    MinMeanMax(records, "offset") + " s, delay min/mean/max " +
                                    MinMeanMax(records, "delay") + " s");
    }
}

TEST(Terminal, AChronydOnAnotherPortIsAskedThereAndNamedWithIt) {
    NetworkNamespace ns(NamespaceName(), "127.0.0.2 ntp.test\n");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    // Off port 123, chronyd leaves the program's own port free; hence no line about a port in use
    // is expected here.
    ChronydServer chronyd("127.0.0.2", 11123, &ns);
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    TempDir dir;
    const std::string record = dir.path() + "/record.jsonl";

    // The same host on a port where nothing listens gets none of the answers.
    ChildProcess horalith(
        ns.Inside(Horalith({"-t", "-n", "2", "-d", "100", "-r", record, "ntp.test:11123", "127.0.0.2:11124"})),
        ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    // One server answering everything is not enough: the requests to port 11124 stay unanswered,
    // and that decides the status.
    EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

    // Port 123 is free in the namespace: the missing multicast routes give the only set-up lines.
    const std::vector<std::string> lines = Lines(horalith.Output());
    // Two set-up lines, two reports and three summary lines, one for each server and the total: 2
    // + 14 + 3 = 19.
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
        // The record keeps the server as it was written on the command line, port included, beside
        // the address and port it stands for.
        const QJsonObject server = Parsed(records[answer]).value("server").toObject();
        EXPECT_EQ(server.value("given").toString(), "ntp.test:11123");
        EXPECT_EQ(server.value("address").toString(), "127.0.0.2");
        EXPECT_EQ(server.value("port").toInt(), 11123);
    }
    // The lines for the servers come in the order of the arguments, followed by the total.
    EXPECT_EQ(lines[lines.size() - 3].rfind("Summary (ntp.test:11123): sent 2, answers 2, unanswered 0, ", 0), 0U)
        << lines[lines.size() - 3];
    EXPECT_EQ(lines[lines.size() - 2].rfind("Summary (127.0.0.2:11124): sent 2, answers 0, unanswered 2, ", 0), 0U)
        << lines[lines.size() - 2];

    // A port no server can have is refused before anything is sent.
    ChildProcess refused(ns.Inside(Horalith({"-t", "ntp.test:65536"})), ErrorOutput::Apart);
    ASSERT_TRUE(refused.WaitForExit(kRunTimeoutMs));
    // Status 2 marks arguments that were refused, as against 1 for requests without an answer.
    // Standard output stays empty, so not even the set-up lines appear.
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
        // Bound but not read until the end of the test: the requests wait in the socket's queue
        // and can be counted there. Being bound also keeps the kernel from reporting the port as
        // unreachable.
        server = std::make_unique<UdpPeer>("127.0.0.7", 123);
    }
    ASSERT_TRUE(server->Bound()) << server->error;

    // Refused settings send nothing.
    for (const char* refused : {"-n0", "-d60001"}) {
        // The silent server is already bound when these two runs take place, so a request sent in
        // spite of the refusal would be found in the count at the end.
        ChildProcess horalith(ns.Inside(Horalith({"-t", refused, "127.0.0.7"})));
        ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs));
        EXPECT_EQ(horalith.exitCode, 2) << refused;
    }

    ChildProcess horalith(ns.Inside(Horalith({"-t", "-n", "2", "-d", "50", "127.0.0.7"})), ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs));
    EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");
    const std::vector<std::string> lines = Lines(horalith.Output());
    // Three set-up lines and the summary, with no report. With a single server there is no
    // separate line for it.
    ASSERT_EQ(lines.size(), 4U) << horalith.Output();
    EXPECT_EQ(lines[0], kPortInUseLine);
    EXPECT_EQ(lines[1], kNoMulticastLine);
    EXPECT_EQ(lines[2], kNoMulticastLine6);
    EXPECT_TRUE(MatchesWhole(lines[3], R"(Summary: sent 2, received 0, answers 0, unanswered 2, )"
                                       R"(elapsed \d+\.\d{3} s, offset min/mean/max -/-/- s, )"
                                       R"(delay min/mean/max -/-/- s)"))
        << lines[3];
    // After the last request the run waits at least a second for late answers.
    EXPECT_GE(std::stod(Elapsed(lines[3])), 1.0);

    int requests = 0;
    // Takes the queued requests one after another until Receive finds no more.
    for (Datagram request; server->Receive(request);) {
        EXPECT_EQ(request.size(), 48U);
        // 0x1B is 00 011 011 in bits: leap indicator 0, version 3, mode 3, a client's request.
        EXPECT_EQ(request[0], 0x1B);
        ++requests;
    }
    // Two are what the last run alone sent, so the refused runs sent none.
    EXPECT_EQ(requests, 2);
}

/// The records of `records` whose server was given as `given`.
std::vector<std::string> RecordsOf(const std::vector<std::string>& records, const QString& given) {
    // A record whose server is null reads as an empty object with an empty name, so messages that
    // belong to no server are left out. The order of the record is kept.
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
        // Three servers are needed for the verdict: the two chronyds agree with each other, which
        // makes the one 50 ms ahead the odd one out.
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
    // Three set-up lines, 30 reports, a summary line for each of the three servers and the total:
    // 3 + 210 + 3 + 1 = 217.
    ASSERT_EQ(lines.size(), 3 + 30 * kReportLines + 3 + 1) << horalith.Output();
    const std::vector<std::string> records = Lines(ReadFile(record));
    ASSERT_EQ(records.size(), 30U);
    for (std::size_t answer = 0; answer < 30; ++answer) {
        const std::vector<std::string> report = Report(lines, 3 + answer * kReportLines);
        EXPECT_EQ(RecordDisagreement(records[answer], report), "");
        // The server as given, at the address the answer came from.
        const QJsonObject server = Parsed(records[answer]).value("server").toObject();
        // Holds for all 30 answers, whatever order they came in: an answer is put down to the
        // server it really came from.
        EXPECT_EQ(server.value("address").toString(), Parsed(records[answer]).value("sender").toString());
    }

    // The last text is what the server's summary line ends with; it is empty for the two that
    // agree.
    const struct {
        QString given;
        std::string disagrees;
    } servers[] = {{"ntp1.test", ""}, {"ntp2.test", ""}, {"ahead.test", ", disagrees with the other servers"}};
    // The last four lines are the three servers in the order of the arguments and then the total.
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
        // With a round trip of 0.4 ms an offset may be off by 0.2 ms and the 2 ms allowed for
        // rounding, so anything from 47.8 to 52.2 ms passes.
        EXPECT_LE(std::abs(parsed.value("offset").toDouble() - 0.05), parsed.value("delay").toDouble() / 2 + 0.002)
            << answer;
    }
    EXPECT_EQ(lines.back(), "Summary: sent 30, received 30, answers 30, unanswered 0, elapsed " +
                                Elapsed(lines.back()) + " s, offset min/mean/max " + MinMeanMax(records, "offset") +
                                " s, delay min/mean/max " + MinMeanMax(records, "delay") + " s");
}

TEST(Terminal, FineMeasuresAServer50MillisecondsAheadToTheMicrosecondInLinesRecordAndSummary) {
    NetworkNamespace ns(NamespaceName(), "127.0.0.4 ahead.test\n");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    // The shift is exact and both ends read the same machine's clock, so the true offset is known
    // to be 50 ms.
    const std::unique_ptr<ShiftedNtpServer> ahead = ShiftedServerIn(ns, "127.0.0.4", std::chrono::milliseconds(50));
    ASSERT_TRUE(ahead->Running()) << ahead->Error();
    TempDir dir;
    const std::string record = dir.path() + "/record.jsonl";
    ChildProcess horalith(ns.Inside(Horalith({"-t", "--fine", "-n", "9", "-d", "50", "-r", record, "ahead.test"})),
                          ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 0) << horalith.Output();

    const std::vector<std::string> lines = Lines(horalith.Output());
    const std::vector<std::string> records = Lines(ReadFile(record));
    ASSERT_EQ(records.size(), 9U);
    ASSERT_EQ(lines.size(), 3 + 9 * kReportLines + 1) << horalith.Output();
    // Six decimals instead of three, and no "Invalid": none of the five times may be zero here.
    const std::string fineTime = R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6})";
    std::vector<double> offsets;
    std::vector<double> delays;
    for (std::size_t answer = 0; answer < 9; ++answer) {
        // Cut out by hand, because Report() would hold the lines against the millisecond shapes
        // and fail.
        const std::vector<std::string> report(lines.begin() + 3 + answer * kReportLines,
                                              lines.begin() + 3 + (answer + 1) * kReportLines);
        for (std::size_t i = 1; i < 6; ++i)
            EXPECT_TRUE(MatchesWhole(report[i], R"([A-Za-z ]+=)" + fineTime)) << report[i];
        EXPECT_TRUE(MatchesWhole(report[6], R"(Offset=-?\d+\.\d{6},Roundtrip delay=-?\d+\.\d{6})"))
            << report[6];
        EXPECT_EQ(RecordDisagreement(records[answer], report), "");
        const QJsonObject parsed = Parsed(records[answer]);
        // T4 to the nanosecond: not whole milliseconds times 4294967 (one in 4294967 would be).
        const std::uint64_t fraction = parsed.value("t4").toObject().value("hex").toString().right(8).toULongLong(nullptr, 16);
        // The last eight hex digits are the fraction, in units of 2^-32 s. 2^32 / 1000 is
        // 4294967.296, so a time cut to 7 ms would give 7 * 4294967 and leave no remainder.
        EXPECT_NE(fraction % 4294967U, 0U) << records[answer];
        // A round trip over loopback is far shorter than a millisecond, so with times in whole
        // milliseconds it could come out as 0.
        EXPECT_GT(parsed.value("delay").toDouble(), 0.0) << records[answer];
        offsets.push_back(parsed.value("offset").toDouble());
        delays.push_back(parsed.value("delay").toDouble());
    }
    // Sorted for the median: of nine values the one at index 4 has four on either side, so a few
    // slow answers do not move it.
    std::sort(offsets.begin(), offsets.end());
    std::sort(delays.begin(), delays.end());
    // Within 0.1 ms; a build slowed down (sanitizers) may stretch the round trip, and an
    // offset can be off by half of it, the bound NTP itself gives.
    EXPECT_NEAR(offsets[4], 0.050, std::max(0.0001, delays[4] / 2)) << "the median of nine, delay " << delays[4];
    EXPECT_EQ(lines.back(), "Summary: sent 9, received 9, answers 9, unanswered 0, elapsed " + Elapsed(lines.back()) +
                                " s, offset min/mean/max " + MinMeanMax(records, "offset") + " s, delay min/mean/max " +
                                MinMeanMax(records, "delay") + " s");
}

TEST(Terminal, EveryAddressOfANameBesideAServerThatCannotBeResolved) {
    NetworkNamespace ns(NamespaceName(), "127.0.0.2 pool.test\n127.0.0.3 pool.test\n");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    ChronydServer first("127.0.0.2", 123, &ns);
    ASSERT_TRUE(first.Running()) << first.error;
    ChronydServer second("127.0.0.3", 123, &ns);
    ASSERT_TRUE(second.Running()) << second.error;

    // -a asks both addresses of pool.test, so this run has three targets from two names: two that
    // answer and one without an address.
    ChildProcess horalith(ns.Inside(Horalith({"-t", "-a", "-n", "2", "-d", "100", "pool.test", "nowhere.test"})),
                          ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

    // Each tick: the line naming the server that does not resolve, and an answer from each address.
    const std::vector<std::string> lines = Lines(horalith.Output());
    // Three set-up lines, two ticks of one line and two reports, three server lines and the total:
    // 3 + 2 * 15 + 3 + 1 = 37.
    ASSERT_EQ(lines.size(), 3 + 2 * (1 + 2 * kReportLines) + 3 + 1) << horalith.Output();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), NoAddressLine("nowhere.test")), 2);
    const std::string figures = R"(, offset min/mean/max \S+ s, delay min/mean/max \S+ s)";
    // An address of a name shared by several is shown in parentheses after it. Requests to the
    // name that does not resolve count as sent and unanswered, which makes the total 6 sent and 2
    // unanswered.
    const std::string expected[] = {
        R"(Summary \(pool\.test \(127\.0\.0\.2\)\): sent 2, answers 2, unanswered 0)" + figures,
        R"(Summary \(pool\.test \(127\.0\.0\.3\)\): sent 2, answers 2, unanswered 0)" + figures,
        R"(Summary \(nowhere\.test\): sent 2, answers 0, unanswered 2, offset min/mean/max -/-/- s, )"
        R"(delay min/mean/max -/-/- s)",
        R"(Summary: sent 6, received 4, answers 4, unanswered 2, elapsed .*)",
    };
    // Compares the last four lines with the four patterns in order: the first stands at
    // lines.size() - 4.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(MatchesWhole(lines[lines.size() - 4 + i], expected[i])) << lines[lines.size() - 4 + i];
}

/// Whether every offset of `summary` lies within a second: no forged answer, an hour
/// ahead, was counted.
bool OffsetsWithinASecond(const std::string& summary) {
    // The mean lies between the smallest and the largest value, so checking those two is enough.
    // The summary must come from a run with answers: "-/-/-" fits the pattern too, and std::stod
    // throws on "-".
    const std::vector<std::string> match = FirstMatch(summary, R"(offset min/mean/max (\S+)/(\S+)/(\S+) s)");
    if (match.empty()) return false;
    return std::abs(std::stod(match[1])) < 1 && std::abs(std::stod(match[3])) < 1;
}

TEST(Terminal, OnlyAnswersToOurRequestsCountWhateverElseArrives) {
    // Requests are numbered from 0, so of five the numbers 0, 2 and 4 are answered, which is the 3
    // in the table below.
    const auto threeOfFive = [](std::size_t request) { return request % 2 == 0; };
    struct Server {
        const char* address;
        ServerHabits habits;
        std::size_t answered;  ///< of 5 requests
    };
    struct Case {
        const char* what;
        std::vector<Server> servers;
        int exitCode;
    };
    // Every answer goes twice; before it, three forged answers from the server's address
    // guess the request's millisecond, and a stranger who saw the request echoes it.
    const Case cases[] = {
        {"one server answering all", {{"127.0.0.2", {2, {}, true, "127.0.0.9", {}}, 5}}, 0},
        {"one server answering 3 of 5", {{"127.0.0.2", {2, threeOfFive, true, "127.0.0.9", {}}, 3}}, 1},
        {"two servers, one answering 3 of 5",
         {{"127.0.0.2", {2, {}, true, "127.0.0.9", {}}, 5}, {"127.0.0.3", {2, threeOfFive, true, "127.0.0.10", {}}, 3}},
         1},
    };
    // The table's counts and the text "sent 5" below are written for this number and have to
    // change with it.
    constexpr std::size_t kRequests = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkNamespace ns(NamespaceName(), "");
        ASSERT_TRUE(ns.Ready()) << ns.error;
        std::vector<std::unique_ptr<ShiftedNtpServer>> servers;
        std::vector<std::string> arguments = {"-t", "-n", std::to_string(kRequests), "-d", "100", "-r"};
        TempDir dir;
        const std::string record = dir.path() + "/record.jsonl";
        // Has to follow directly after the "-r" that ends the list above; the servers are added
        // behind it.
        arguments.push_back(record);
        std::size_t answers = 0;
        std::size_t received = 0;
        {
            ScopedNamespaceEntry inside(ns);
            ASSERT_TRUE(inside.Entered());
            for (const Server& server : c.servers) {
                servers.push_back(
                    std::make_unique<ShiftedNtpServer>(server.address, 123, std::chrono::milliseconds(0), server.habits));
                ASSERT_TRUE(servers.back()->Running()) << servers.back()->Error();
                arguments.push_back(server.address);
                answers += server.answered;
                // Two copies of each answer, and for each request, answered or not, three
                // forgeries and one stranger's echo. A server answering all gives 10 + 20 = 30
                // messages, one answering three gives 6 + 20 = 26.
                received += 2 * server.answered + 4 * kRequests;
            }
        }
        ChildProcess horalith(ns.Inside(Horalith(arguments)), ErrorOutput::Apart);
        ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
        EXPECT_EQ(horalith.exitCode, c.exitCode) << horalith.Output();
        EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

        const std::vector<std::string> lines = Lines(horalith.Output());
        // A single server has just the total; several have a line each before it.
        const std::size_t summaries = c.servers.size() > 1 ? c.servers.size() + 1 : 1;
        // Messages that do not count are still reported in full. For the first case this makes 3 +
        // 30 * 7 + 1 = 214 lines.
        ASSERT_EQ(lines.size(), 3 + received * kReportLines + summaries) << horalith.Output();
        // Runs over the server lines and leaves out the total; with a single server it does
        // nothing.
        for (std::size_t i = 0; i + 1 < summaries; ++i) {
            const Server& server = c.servers[i];
            const std::string& line = lines[lines.size() - summaries + i];
            EXPECT_EQ(line.rfind("Summary (" + std::string(server.address) + "): sent 5, answers " +
                                     std::to_string(server.answered) + ", unanswered " +
                                     std::to_string(kRequests - server.answered) + ", ",
                                 0),
                      0U)
                << line;
            EXPECT_TRUE(OffsetsWithinASecond(line)) << line;
        }
        const std::string sent = std::to_string(kRequests * c.servers.size());
        // The second copy of an answer raises "received" but not "answers": each request is
        // settled once at most.
        EXPECT_EQ(lines.back().rfind("Summary: sent " + sent + ", received " + std::to_string(received) +
                                         ", answers " + std::to_string(answers) + ", unanswered " +
                                         std::to_string(kRequests * c.servers.size() - answers) + ", elapsed ",
                                     0),
                  0U)
            << lines.back();
        EXPECT_TRUE(OffsetsWithinASecond(lines.back())) << lines.back();

        // Every message is in the record; only the answers name a server.
        const std::vector<std::string> records = Lines(ReadFile(record));
        ASSERT_EQ(records.size(), received);
        std::size_t named = 0;
        for (const std::string& line : records) {
            const QJsonValue server = Parsed(line).value("server");
            // A message that answers no request has a JSON null here. If the key were left out
            // instead, isNull() would be false, the message would count as named and the sum below
            // would not fit.
            if (server.isNull()) continue;
            ++named;
            EXPECT_LT(std::abs(Parsed(line).value("offset").toDouble()), 1.0) << line;
        }
        EXPECT_EQ(named, answers);
    }
}

TEST(Terminal, AnIPv4MappedServerIsAskedOverIPv4AndAnUnreachableOneIsNotCountedAsSent) {
    NetworkNamespace ns(NamespaceName(), "");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    const std::unique_ptr<ShiftedNtpServer> server = ShiftedServerIn(ns, "127.0.0.2", std::chrono::milliseconds(0));
    ASSERT_TRUE(server->Running()) << server->Error();
    // The namespace has no route but loopback's.
    ChildProcess horalith(ns.Inside(Horalith({"-t", "-n", "2", "-d", "100", "::ffff:127.0.0.2", "192.0.2.1"})),
                          ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 1) << "a request that could not leave is no success";
    // Standard error gives the cause each time it follows a send that succeeded.
    std::string errors = ErrorsBeyondSetUpCauses(horalith.Errors());
    // How often the line comes depends on how the sends to the two servers alternate, so the
    // number is left open: it has to stand at the start, and once all copies are taken out nothing
    // may be left.
    const std::string cause = "horalith: cannot send a request: Network is unreachable\n";
    EXPECT_EQ(errors.substr(0, cause.size()), cause);
    for (std::size_t at; (at = errors.find(cause)) != std::string::npos;) errors.erase(at, cause.size());
    EXPECT_EQ(errors, "");

    const std::vector<std::string> lines = Lines(horalith.Output());
    // Three set-up lines, two ticks of one failure line and one report, two server lines and the
    // total: 3 + 16 + 3 = 22.
    ASSERT_EQ(lines.size(), 3 + 2 * (1 + kReportLines) + 3) << horalith.Output();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Couldn't send a request to 192.0.2.1: Network is unreachable"), 2);
    const std::string& mapped = lines[lines.size() - 3];
    // The summary names the server as it was given, not by the IPv4 address it stands for.
    EXPECT_EQ(mapped.rfind("Summary (::ffff:127.0.0.2): sent 2, answers 2, unanswered 0, ", 0), 0U) << mapped;
    // Unlike a name without an address, a request the system refused to send is neither sent nor
    // unanswered, so the total shows 2 sent and none open; the status is still 1.
    EXPECT_EQ(lines[lines.size() - 2],
              "Summary (192.0.2.1): sent 0, answers 0, unanswered 0, offset min/mean/max -/-/- s, "
              "delay min/mean/max -/-/- s");
    EXPECT_EQ(lines.back().rfind("Summary: sent 2, received 2, answers 2, unanswered 0, ", 0), 0U) << lines.back();
}

TEST(Terminal, FiveThousandServersAreEachAnsweredAndCounted) {
    NetworkNamespace ns(NamespaceName(), "");
    ASSERT_TRUE(ns.Ready()) << ns.error;
    std::unique_ptr<EveryAddressNtpServer> server;
    {
        ScopedNamespaceEntry inside(ns);
        ASSERT_TRUE(inside.Entered());
        // One server object answers for all the addresses asked below, so the test needs no five
        // thousand sockets of its own.
        server = std::make_unique<EveryAddressNtpServer>();
    }
    ASSERT_TRUE(server->Running()) << server->error;
    constexpr std::size_t kServers = 5000;
    // Five arguments stand before the servers, which is why server i is found at arguments[5 + i]
    // below.
    std::vector<std::string> arguments = {"-t", "-n", "2", "-d", "1000"};
    for (std::size_t i = 0; i < kServers; ++i)
        arguments.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250));
    ChildProcess horalith(ns.Inside(Horalith(arguments)), ErrorOutput::Apart);
    // The output is not attached to a failure here, as in the other tests, because it runs to some
    // 75000 lines.
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs * 3));
    EXPECT_EQ(horalith.exitCode, 0);
    EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

    const std::vector<std::string> lines = Lines(horalith.Output());
    // 3 set-up lines, 10000 reports of seven lines, 5000 server lines and the total make 75004.
    ASSERT_EQ(lines.size(), 3 + 2 * kServers * kReportLines + kServers + 1);
    for (std::size_t i = 0; i < kServers; ++i) {
        // The total is the last line and the 5000 server lines stand right before it, in the order
        // of the arguments.
        const std::string& line = lines[lines.size() - 1 - kServers + i];
        // Stops at the first line that is wrong instead of reporting up to 5000 failures.
        ASSERT_EQ(line.rfind("Summary (" + arguments[5 + i] + "): sent 2, answers 2, unanswered 0, ", 0), 0U) << line;
    }
    EXPECT_EQ(lines.back().rfind("Summary: sent 10000, received 10000, answers 10000, unanswered 0, ", 0), 0U)
        << lines.back();
}

TEST(Terminal, ListensUntilASignalAndRecordsWhatArrived) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        NetworkNamespace ns(NamespaceName(), "127.0.0.3 peer.test\n");
        ASSERT_TRUE(ns.Ready()) << ns.error;
        TempDir dir;
        const std::string record = dir.path() + "/record.jsonl";
        // The temporary stream is closed at the end of this statement, so the line is in the file
        // before the program opens it.
        std::ofstream(record) << "{\"earlier\":true}\n";

        // Without a server the program sends nothing and listens until it is told to stop.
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
            // Five bytes are too few for an NTP message, so this gives one line instead of a
            // report.
            ASSERT_TRUE(peer.SendTo(Datagram(5, 'x'), "127.0.0.1", 123));
            ASSERT_TRUE(WaitForLines(horalith, 3)) << horalith.Output();
            bool named = false;
            while (!named) {
                // Gives up after ten broadcasts, so a name that does not come fails the test
                // instead of keeping it going for ever.
                ASSERT_LT(broadcasts, 10U) << horalith.Output();
                ASSERT_TRUE(peer.SendTo(NtpBroadcast(), "127.0.0.1", 123));
                ++broadcasts;
                // Waits for the whole report, not just its first line, before the name is looked
                // for in it. With two broadcasts sent that is 3 + 14 = 17 lines.
                ASSERT_TRUE(WaitForLines(horalith, 3 + broadcasts * kReportLines)) << horalith.Output();
                named = Lines(horalith.Output())[3 + (broadcasts - 1) * kReportLines].find(" peer.test ") !=
                        std::string::npos;
            }
        }
        horalith.Signal(signal);
        ASSERT_TRUE(horalith.WaitForExit(kLinesTimeoutMs));
        // Being ended by a signal is the normal end of listening: status 0, with the summary still
        // printed.
        EXPECT_EQ(horalith.exitCode, 0);
        EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), "");

        const std::vector<std::string> lines = Lines(horalith.Output());
        ASSERT_EQ(lines.size(), 3 + broadcasts * kReportLines + 1) << horalith.Output();
        EXPECT_EQ(lines[0], kNoMulticastLine);
        EXPECT_EQ(lines[1], kNoMulticastLine6);
        EXPECT_EQ(lines[2], kNotNTPLine);
        const std::size_t last = broadcasts - 1;
        const std::vector<std::string> report = Report(lines, 3 + last * kReportLines);
        // The number is one less than the broadcasts sent, so the five-byte message did not take a
        // number.
        EXPECT_EQ(report[0].rfind("Msg " + std::to_string(last) + " peer.test Mode: 5(broadcast) ", 0), 0U)
            << report[0];
        // It is not counted as received either, though the record holds a line for it.
        EXPECT_EQ(lines.back().rfind("Summary: sent 0, received " + std::to_string(broadcasts) +
                                         ", answers 0, unanswered 0, elapsed ",
                                     0),
                  0U)
            << lines.back();

        // What the file held stays; each message adds its line.
        const std::vector<std::string> records = Lines(ReadFile(record));
        // The line from before, the one for the five bytes and one for each broadcast.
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

/// Waits up to kRunTimeoutMs for `done`.
bool Eventually(const std::function<bool()>& done) {
    // Looks every 20 ms and once more at the end, so a condition that comes true during the last
    // pause still counts.
    for (int waited = 0; waited < kRunTimeoutMs; waited += 20) {
        if (done()) return true;
        usleep(20000);
    }
    return done();
}

/// The reports `output` holds.
std::size_t Reports(const std::string& output) {
    // Counts first lines, so a report whose other lines are still on their way is already
    // included.
    std::size_t reports = 0;
    for (const std::string& line : Lines(output)) reports += line.rfind("Msg ", 0) == 0 ? 1 : 0;
    return reports;
}

/// A 48-byte NTP client request (mode 3, version 3) with a transmit time set.
Datagram NtpRequest() {
    Datagram packet(48, 0);
    packet[0] = 0x1B;
    // The transmit time takes bytes 40 to 47; one byte other than 0 is enough for it to be set.
    packet[40] = 0xE0;
    return packet;
}

/// The figures of the summary line: those of a run without answers, or any.
const std::string kNoFigures = R"(offset min/mean/max -/-/- s, delay min/mean/max -/-/- s)";
const std::string kAnyFigures = R"(offset min/mean/max \S+ s, delay min/mean/max \S+ s)";

/// The IPv6 server holds port 123 of IPv6 only, so the endpoint answers other hosts over
/// IPv4: the set-up lines are these.
const std::vector<std::string> kSetUpBesideAnIPv6Server = {kNoMulticastLine, kPortInUseLine6, kNoMulticastLine6};

// For Pipe and FullDevice the test hands a descriptor to the program. For File it hands over none
// and reads the output through ChildProcess; for Closed a shell closes it before the program
// starts.
enum class Output { Pipe, FullDevice, Closed, File };

struct OutputCase {
    const char* what;
    Output output;  ///< standard output: a pipe its reader closes after one line, /dev/full, none, or a file
    bool recordFull;   ///< the record is /dev/full, not a file
    bool listen;       ///< no server: listens until SIGTERM
    const char* cause;  ///< why writing fails
};

TEST(Terminal, AnswersAndRecordGoOnWhenStandardOutputOrTheRecordFails) {
    // Each case breaks one of the two, standard output or the record, and leaves the other
    // working, so that the working one can show that nothing was lost.
    const OutputCase cases[] = {
        {"standard output closed early during a run", Output::Pipe, false, false, "Broken pipe"},
        {"standard output closed early while listening", Output::Pipe, false, true, "Broken pipe"},
        {"standard output on a full device", Output::FullDevice, false, false, "No space left on device"},
        {"standard output closed from the start", Output::Closed, false, false, "Bad file descriptor"},
        {"the record on a full device", Output::File, true, false, "No space left on device"},
    };
    constexpr std::size_t kRequests = 5;  // from the other host; as many as the run's own
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkNamespace ns(NamespaceName(), "::1 ntp.test\n127.0.0.3 peer.test\n");
        ASSERT_TRUE(ns.Ready()) << ns.error;
        // Stays empty in the listening case, where port 123 is free in both families.
        std::unique_ptr<ChronydServer> chronyd;
        std::vector<std::string> arguments = {"-t"};
        if (!c.listen) {
            chronyd = std::make_unique<ChronydServer>("::1", 123, &ns);
            ASSERT_TRUE(chronyd->Running()) << chronyd->error;
            // Five requests 300 ms apart keep the run going while the other host sends its own
            // five.
            arguments = {"-t", "-n", std::to_string(kRequests), "-d", "300", "ntp.test"};
        }
        TempDir dir;
        const std::string record = c.recordFull ? "/dev/full" : dir.path() + "/record.jsonl";
        arguments.insert(arguments.end(), {"-r", record});

        int pipeEnds[2] = {-1, -1};
        int output = -1;
        if (c.output == Output::Pipe) {
            // Close-on-exec keeps the read end out of the program. With a reader left there, the
            // pipe would not count as broken once the test closes its end.
            ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
            output = pipeEnds[1];
        } else if (c.output == Output::FullDevice) {
            // This device refuses what is written to it with "No space left on device".
            output = open("/dev/full", O_WRONLY | O_CLOEXEC);
        }
        std::vector<std::string> command = ns.Inside(Horalith(arguments));
        // The last "sh" becomes the shell's $0 and the whole command its arguments, which exec
        // runs with standard output closed. As exec replaces the shell, the signal and the exit
        // status are the command's own.
        if (c.output == Output::Closed) command.insert(command.begin(), {"sh", "-c", "exec \"$@\" >&-", "sh"});
        ChildProcess horalith(command, ErrorOutput::Apart, output);
        // The program has its copy now. If the test kept the write end open, the read below would
        // hang should the program end without printing a line.
        if (output >= 0) close(output);
        // The first set-up line says the endpoint is up.
        if (c.output == Output::Pipe) {
            // The reader takes the first line and goes, as `head -n 1` does.
            char byte = 0;
            // One byte at a time, so that nothing after the first line is taken. It also stops at
            // the end of the pipe.
            while (read(pipeEnds[0], &byte, 1) == 1 && byte != '\n') {
            }
            // Closes the only read end, so the program's next write to the pipe fails.
            close(pipeEnds[0]);
        } else if (c.output != Output::File) {
            // Here no output can be read, so the message about the failed writing is the sign that
            // the program is up.
            ASSERT_TRUE(Eventually([&] { return horalith.Errors().find("standard output") != std::string::npos; }));
        } else {
            ASSERT_TRUE(WaitForLines(horalith, 1));
        }

        // Another host's requests are answered throughout.
        {
            ScopedNamespaceEntry inside(ns);
            ASSERT_TRUE(inside.Entered());
            UdpPeer peer("127.0.0.3");
            for (std::size_t request = 0; request < kRequests; ++request) {
                ASSERT_TRUE(peer.SendTo(NtpRequest(), "127.0.0.1", 123));
                Datagram answer;
                // A program stuck on its broken output or record would not answer, and this would
                // fail after five seconds.
                ASSERT_TRUE(peer.Receive(answer, nullptr, kLinesTimeoutMs)) << horalith.Errors();
                EXPECT_EQ(answer.size(), 48U);
                // The low three bits are the mode; 4 is a server's answer.
                EXPECT_EQ(answer[0] & 7, 4);
            }
        }
        // A run ends by itself; listening ends with SIGTERM once the record has all.
        const std::size_t received = c.listen ? kRequests : 2 * kRequests;
        if (c.listen) {
            // The record is the measure here, since standard output is broken in the listening
            // case. SIGTERM sent earlier could end the program before all five messages were
            // written down.
            ASSERT_TRUE(Eventually([&] { return Lines(ReadFile(record)).size() == received; })) << ReadFile(record);
            horalith.Signal(SIGTERM);
        }
        ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs));
        // Failed writing gives status 3, whether it was standard output or the record, and
        // although all requests were answered.
        EXPECT_EQ(horalith.exitCode, 3);

        const std::string sent = c.listen ? "0" : std::to_string(kRequests);
        // Used as a pattern. The run's own requests are all answered, so `sent` stands for the
        // answers as well; the other host's five raise only what was received, to 10 in a run.
        const std::string summary = "Summary: sent " + sent + ", received " + std::to_string(received) +
                                    ", answers " + sent + ", unanswered 0, elapsed \\S+ s, " +
                                    (c.listen ? kNoFigures : kAnyFigures);
        const std::vector<std::string> errors = Lines(ErrorsBeyondSetUpCauses(horalith.Errors()));
        if (c.recordFull) {
            EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), RecordFailureLine(record, c.cause));
            const std::vector<std::string> lines = Lines(horalith.Output());
            // Standard output works in this case and has everything: 3 set-up lines, 10 reports
            // and the summary, 74 lines.
            ASSERT_EQ(lines.size(), kSetUpBesideAnIPv6Server.size() + received * kReportLines + 1);
            EXPECT_TRUE(MatchesWhole(lines.back(), summary + ", not recorded " + std::to_string(received)))
                << lines.back();
            // Has to come before the record is read below: /dev/full gives zero bytes without end.
            continue;
        }
        // Standard output failed: said once, and the summary comes on standard error instead.
        ASSERT_EQ(errors.size(), 2U) << horalith.Errors();
        // The message is in the plural for what follows, but itself comes once however many lines
        // could not be printed.
        EXPECT_EQ(errors[0], std::string("horalith: writing to standard output failed: ") + c.cause +
                                 "; nothing more is printed there, the run goes on");
        EXPECT_TRUE(MatchesWhole(errors[1], summary)) << errors[1];
        std::string fault;
        const std::vector<QJsonObject> records = RecordObjects(ReadFile(record), fault);
        EXPECT_EQ(fault, "");
        // The record has all messages, those after the failure of standard output included.
        EXPECT_EQ(records.size(), received);
    }
}

/// The record on a small disk of its own, the run's reports so far, and the way to break
/// and mend its writing.
struct BreakCase {
    const char* what;
    std::size_t freeBytes;  ///< the disk is filled up to this; 0: it is not
    // Without a function here the test does nothing and waits for the failure to come by itself,
    // as it does on the nearly full disk.
    std::function<void(const std::string& path)> breakIt;  ///< after three reports; null: nothing
    std::function<void(SmallTmpfs& disk, const std::string& path)> mendIt;  ///< two reports after it fails
    const char* cause;
};

TEST(Terminal, ARecordThatCannotBeWrittenMidRunKeepsWholeLinesAndCountsTheRest) {
    constexpr std::size_t kPage = 4096;
    // In the first case one free page is soon used up by the record. chmod and unlink do not stop
    // writing through a descriptor that is already open, so the causes in the other two are the
    // program's own words and not a system error's text.
    const BreakCase cases[] = {
        {"the disk runs full, then has space again", kPage, nullptr,
         [](SmallTmpfs& disk, const std::string&) { disk.Empty(); }, "No space left on device"},
        {"made read-only, then writable again", 0, [](const std::string& path) { chmod(path.c_str(), 0444); },
         [](SmallTmpfs&, const std::string& path) { chmod(path.c_str(), 0644); }, "the file was made read-only"},
        {"removed", 0, [](const std::string& path) { unlink(path.c_str()); }, nullptr, "the file was removed"},
    };
    // Twelve requests 150 ms apart last long enough for three reports, the failure, two more
    // reports and the mending, with messages still to come after it.
    constexpr std::size_t kRequests = 12;
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkNamespace ns(NamespaceName(), "127.0.0.2 ntp.test\n");
        ASSERT_TRUE(ns.Ready()) << ns.error;
        ChronydServer chronyd("127.0.0.2", 123, &ns);
        ASSERT_TRUE(chronyd.Running()) << chronyd.error;
        SmallTmpfs disk(16 * kPage);
        ASSERT_TRUE(disk.Mounted()) << disk.error;
        const std::string path = disk.Path() + "/record.jsonl";
        // Read at the end through this, whatever became of the name.
        const int record = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        // Opened before the program starts, this descriptor keeps the content readable when the
        // name is removed. It also creates the file before the disk is filled up.
        ASSERT_GE(record, 0);
        if (c.freeBytes != 0) {
            ASSERT_TRUE(disk.Fill(c.freeBytes)) << disk.error;
        }

        ChildProcess horalith(
            ns.Inside(Horalith({"-t", "-n", std::to_string(kRequests), "-d", "150", "-r", path, "ntp.test"})),
            ErrorOutput::Apart);
        if (c.breakIt) {
            // Three reports first, so that the record has lines from before the failure.
            ASSERT_TRUE(Eventually([&] { return Reports(horalith.Output()) >= 3; })) << horalith.Output();
            c.breakIt(path);
        }
        ASSERT_TRUE(Eventually([&] { return horalith.Errors().find("writing the record") != std::string::npos; }))
            << horalith.Errors();
        if (c.mendIt) {
            // Two more reports after the failure make sure that several messages are lost, not
            // just the one at which it was noticed.
            const std::size_t failedAt = Reports(horalith.Output());
            ASSERT_TRUE(Eventually([&] { return Reports(horalith.Output()) >= failedAt + 2; })) << horalith.Output();
            // Mending after the last message would prove nothing, so the run has to be still under
            // way.
            ASSERT_FALSE(horalith.Finished()) << "the run ended before writing could work again";
            c.mendIt(disk, path);
        }
        ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
        EXPECT_EQ(horalith.exitCode, 3);
        // The failure is said once, even where writing works again later.
        EXPECT_EQ(ErrorsBeyondSetUpCauses(horalith.Errors()), RecordFailureLine(path, c.cause));

        std::string fault;
        const std::vector<QJsonObject> records = RecordObjects(ReadFile(record), fault);
        close(record);
        // Lines that are not whole would be named here: a line that did not fit on the disk must
        // not stay behind in part.
        ASSERT_EQ(fault, "");
        std::size_t messages = 0;
        std::vector<QJsonObject> notRecorded;
        for (const QJsonObject& line : records) {
            if (line.value("kind").toString() == "not-recorded") notRecorded.push_back(line);
            messages += line.value("kind").toString() == "ntp" ? 1 : 0;
        }
        // At least two of the twelve must have been lost, otherwise the case did not break
        // anything worth testing.
        ASSERT_LE(messages, kRequests - 2);
        // With 8 messages in the record 4 are lost, and both the note in the record and the
        // summary have to say 4.
        const std::size_t lost = kRequests - messages;
        if (c.mendIt) {
            // The whole gap gets one line with its length and cause, not one line for each lost
            // message.
            ASSERT_EQ(notRecorded.size(), 1U);
            EXPECT_EQ(notRecorded[0].value("count").toInteger(), static_cast<qint64>(lost));
            EXPECT_EQ(notRecorded[0].value("error").toString(), c.cause);
            // An ordinary message at the end shows that recording went on after the gap.
            EXPECT_EQ(records.back().value("kind").toString(), "ntp");
        } else {
            // A removed file is not mended, so there is no later moment at which the gap could be
            // written into it.
            EXPECT_TRUE(notRecorded.empty());
        }
        const std::string summary = Lines(horalith.Output()).back();
        // The lost messages stay in the summary even when the record was mended, and they are
        // counted as received all the same.
        EXPECT_TRUE(MatchesWhole(summary, "Summary: sent " + std::to_string(kRequests) + ", received " +
                                              std::to_string(kRequests) + ", .*, not recorded " + std::to_string(lost)))
            << summary;
    }
}

}  // namespace
