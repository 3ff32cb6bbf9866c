// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ntp/MessageValues.h"
#include "ntp/Report.h"
#include "platform/AddressText.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/WireTimestamp.h"
#include "time/NTPClock.h"

namespace {

/// Answers from a table and records what it was asked, in order.
class RecordingLookup : public NameLookup {
public:
    std::string Lookup(const NetAddress& address) override {
        const std::string dotted = address.Text();
        // Recorded before the table is searched, so addresses without a name count as asked too.
        // Tests that expect no lookup for an address rely on this.
        asked.push_back(dotted);
        const auto found = names.find(dotted);
        return found == names.end() ? dotted : found->second;
    }
    std::map<std::string, std::string> names;
    std::vector<std::string> asked;
};

/// A server answer from a stratum 1 clock with every field set.
NTPPacket ServerHeader() {
    // Multi-byte fields are held in network byte order, hence the htonl calls; poll and precision
    // are signed exponents. They show as 2^6 = 64 and 2^-20, about 0.00000095, which prints as
    // 0.000001. Against a T4 of .500 the offset is (.25 - .0625) / 2 = .09375 and the delay .5 -
    // .1875 = .3125.
    NTPPacket h{};
    h.li_vn_mode = 0x1C;
    h.stratum = 1;
    h.poll = 6;
    h.precision = -20;
    h.root_delay = htonl(0x00010000);
    h.root_dispersion = htonl(0x80000000);
    std::memcpy(&h.ref_id, "GPS\0", 4);
    h.reference = Wire(kSeconds2010 - 10, 0);
    h.originate = Wire(kSeconds2010, 0);
    h.receive = Wire(kSeconds2010, 0x40000000);
    h.transmit = Wire(kSeconds2010, 0x70000000);
    return h;
}

class ReportTest : public ::testing::Test {
protected:
    // The arrival time T4 is read from m_clock at 08:30:45.500, and the message number is fixed at
    // 7. Tests that need another T4 or number call FormatReport themselves.
    ReportLines Report(const NTPPacket& header, const char* sender = "192.0.2.9") {
        return FormatReport(7, NetAddress::V4(Address(sender)), header, CNTPClock(m_clock).Now(), lookup);
    }

    // Declared ahead of m_clock and so constructed first, which puts the zone in place before the
    // clock is built from its calendar fields.
    ScopedTimeZone m_utc{"UTC0"};
    FakeClock m_clock{2010, 3, 15, 8, 30, 45, 500};
    RecordingLookup lookup;
};

// The transmit fraction is .4375 and shows as .437, so times are truncated to the millisecond. The
// figures are rounded instead: .09375 becomes 0.094.
TEST_F(ReportTest, SevenLinesOfAServerAnswer) {
    lookup.names["192.0.2.9"] = "ntp.example";
    const ReportLines lines = Report(ServerHeader());
    const ReportLines expected = {
        "Msg 7 ntp.example Mode: 4(server) LI: 0 VN: 3 Stratum: 1 Poll: 64 Precision 0.000001 Refid=GPS "
        "Delay=1.000 Disp=32768.000",
        "Ref time=2010/03/15 08:30:35.000",
        "Org=2010/03/15 08:30:45.000",
        "Rec=2010/03/15 08:30:45.250",
        "Xmt=2010/03/15 08:30:45.437",
        "Sys=2010/03/15 08:30:45.500",
        "Offset=0.094,Roundtrip delay=0.3125",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lookup.asked, std::vector<std::string>{"192.0.2.9"}) << "stratum 1 names no reference";
}

TEST_F(ReportTest, FineLinesShowMicrosecondsAndOffsetAndDelayToTheMicrosecond) {
    lookup.names["192.0.2.9"] = "ntp.example";
    NTPPacket h = ServerHeader();
    h.originate = Wire(kSeconds2010, FractionOfNanoseconds(100000000));
    h.receive = Wire(kSeconds2010, FractionOfNanoseconds(100250000));
    h.transmit = Wire(kSeconds2010, FractionOfNanoseconds(100260000));
    // The last argument keeps the arrival finer than a millisecond. T4 is then 500 us after the
    // originate time of .100000.
    const CNTPTime t4 = NTPTimeFromTimespec(timespec{1268641845, 100500000}, true);
    const MessageTimes times = DecodeTimes(h, t4);
    const OffsetAndDelay figures = ComputeOffsetAndDelay(times);
    const ReportLines lines = FormatReport(7, "ntp.example", "GPS", h, times, figures, true);
    EXPECT_EQ(lines[0], Report(h)[0]) << "the first line is the same";
    // Leaves out the first line, checked above, and the last, whose figures are compared with a
    // tolerance below.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1),
              (std::vector<std::string>{"Ref time=2010/03/15 08:30:35.000000", "Org=2010/03/15 08:30:45.100000",
                                        "Rec=2010/03/15 08:30:45.100250", "Xmt=2010/03/15 08:30:45.100260",
                                        "Sys=2010/03/15 08:30:45.100500"}));
    // Offset 5 us and delay 490 us, to the microsecond a double of this era holds.
    double offset = 0, delay = 0;
    ASSERT_EQ(std::sscanf(lines[6].c_str(), "Offset=%lf,Roundtrip delay=%lf", &offset, &delay), 2) << lines[6];
    // Comparing lengths pins six decimals in both figures without pinning their last digit.
    EXPECT_EQ(lines[6].size(), std::string("Offset=0.000005,Roundtrip delay=0.000490").size()) << lines[6];
    // The times are 100000, 100250, 100260 and 100500 us, so the offset is (250 - 240) / 2 = 5 us.
    // Each time is held in steps of about half a microsecond and the text is rounded again, so the
    // last digit may be off by one. The extra .01 keeps such a difference from failing on binary
    // rounding.
    EXPECT_NEAR(offset, 0.000005, 1.01e-6);
    EXPECT_NEAR(delay, 0.000490, 1.01e-6);
    // Without fine the same values keep the millisecond lines of old.
    const ReportLines coarse = FormatReport(7, "ntp.example", "GPS", h, times, figures);
    EXPECT_EQ(coarse[6], "Offset=0.000,Roundtrip delay=0.0005");
}

TEST_F(ReportTest, LocalTimeFollowsTheZone) {
    // A POSIX zone string counts hours west of Greenwich, so -1 means one hour east and 08:30
    // shows as 09:30. This zone covers the fixture's UTC until the test ends.
    ScopedTimeZone east("<+01>-1");
    const ReportLines lines = Report(ServerHeader());
    EXPECT_EQ(lines[3], "Rec=2010/03/15 09:30:45.250");
    EXPECT_EQ(lines[5], "Sys=2010/03/15 09:30:45.500");
}

// An unset timestamp prints as Invalid yet enters the figures as 0. With T1 and T2 both 0 and T4
// half a second after T3, the offset is (0 - .5) / 2 = -.25, and in the delay the large values
// cancel to .5.
TEST_F(ReportTest, ZeroTimestampsOfAClientRequestAreInvalidButCount) {
    NTPPacket request = ServerHeader();
    request.li_vn_mode = 0x1B;
    request.originate = Wire(0, 0);
    request.receive = Wire(0, 0);
    request.transmit = Wire(kSeconds2010, 0);  // T4 is half a second later
    const ReportLines lines = Report(request);
    EXPECT_EQ(lines[2], "Org=Invalid");
    EXPECT_EQ(lines[3], "Rec=Invalid");
    EXPECT_EQ(lines[6], "Offset=-0.250,Roundtrip delay=0.5000");
}

TEST_F(ReportTest, OffsetAndDelayOfSmallTimestamps) {
    NTPPacket h = ServerHeader();
    h.originate = Wire(100, 0);
    h.receive = Wire(101, 0);
    h.transmit = Wire(102, 0);
    // T1 to T4 are 100, 101, 102 and 104, so the offset is (1 - 2) / 2 = -.5 and the delay 4 - 1 =
    // 3. These times fall in the first minutes of 1900, and the report shows such a T4 as Invalid
    // while still using it in the figures.
    const ReportLines lines = FormatReport(0, NetAddress::V4(Address("192.0.2.9")), h, CNTPTime(104, 0), lookup);
    EXPECT_EQ(lines[5], "Sys=Invalid");
    EXPECT_EQ(lines[6], "Offset=-0.500,Roundtrip delay=3.0000");
}

/// Wire words in host order.
struct Words {
    std::uint32_t seconds;
    std::uint32_t fraction;
};

struct ReportEraCase {
    const char* what;
    int year, month, day, hour, minute, second, millisecond;  ///< the local clock at arrival
    Words reference, originate, receive, transmit;
    // Six lines: the four header times, the arrival time and the figures.
    std::vector<std::string> lines;  ///< the report's lines after the first
};

// The arrival time is the pivot that places every wire time in an era. In the second case the
// request leaves 1 s before the wrap, is received .25 s and answered .5 s after it, and arrives 1
// s after it. The offset is then (1.25 - .5) / 2 = .375 and the delay 2 - .25 = 1.75, with no jump
// of 2^32 in either.
TEST_F(ReportTest, TimestampsOnBothSidesOfThe2036Wrap) {
    const ReportEraCase cases[] = {
        {"2030, era 0", 2030, 6, 1, 12, 0, 0, 500,
         {0xF54E1236, 0}, {0xF54E1240, 0}, {0xF54E1240, 0x40000000}, {0xF54E1240, 0x70000000},
         {"Ref time=2030/06/01 11:59:50.000", "Org=2030/06/01 12:00:00.000", "Rec=2030/06/01 12:00:00.250",
          "Xmt=2030/06/01 12:00:00.437", "Sys=2030/06/01 12:00:00.500", "Offset=0.094,Roundtrip delay=0.3125"}},
        {"sent before the wrap, answered and received after it", 2036, 2, 7, 6, 28, 17, 0,
         {0xFFFFFFF5, 0}, {0xFFFFFFFF, 0}, {0, 0x40000000}, {0, 0x80000000},
         {"Ref time=2036/02/07 06:28:05.000", "Org=2036/02/07 06:28:15.000", "Rec=2036/02/07 06:28:16.250",
          "Xmt=2036/02/07 06:28:16.500", "Sys=2036/02/07 06:28:17.000", "Offset=0.375,Roundtrip delay=1.7500"}},
        {"our clock before the wrap, the peer's two seconds ahead after it", 2036, 2, 7, 6, 28, 15, 500,
         {1, 0}, {0xFFFFFFFF, 0}, {1, 0x40000000}, {1, 0x40000000},
         {"Ref time=2036/02/07 06:28:17.000", "Org=2036/02/07 06:28:15.000", "Rec=2036/02/07 06:28:17.250",
          "Xmt=2036/02/07 06:28:17.250", "Sys=2036/02/07 06:28:15.500", "Offset=2.000,Roundtrip delay=0.5000"}},
        {"2040, era 1", 2040, 1, 1, 0, 0, 0, 500,
         {0x0754FCF6, 0}, {0x0754FD00, 0}, {0x0754FD00, 0x40000000}, {0x0754FD00, 0x70000000},
         {"Ref time=2039/12/31 23:59:50.000", "Org=2040/01/01 00:00:00.000", "Rec=2040/01/01 00:00:00.250",
          "Xmt=2040/01/01 00:00:00.437", "Sys=2040/01/01 00:00:00.500", "Offset=0.094,Roundtrip delay=0.3125"}},
        {"2100, across its 28 February", 2100, 3, 1, 0, 0, 0, 500,
         {0, 0}, {0x787E9DFF, 0}, {0x787E9E00, 0}, {0x787E9E00, 0x40000000},
         {"Ref time=Invalid", "Org=2100/02/28 23:59:59.000", "Rec=2100/03/01 00:00:00.000",
          "Xmt=2100/03/01 00:00:00.250", "Sys=2100/03/01 00:00:00.500", "Offset=0.375,Roundtrip delay=1.2500"}},
        // A zero originate counts as 0.0 in any era, never as the start of the nearest one.
        {"zero originate in era 1", 2040, 1, 1, 0, 0, 0, 500,
         {0, 0}, {0, 0}, {0x0754FD00, 0x40000000}, {0x0754FD00, 0x40000000},
         {"Ref time=Invalid", "Org=Invalid", "Rec=2040/01/01 00:00:00.250", "Xmt=2040/01/01 00:00:00.250",
          "Sys=2040/01/01 00:00:00.500", "Offset=2208988800.000,Roundtrip delay=4417977600.5000"}},
        {"zero originate half a second before the wrap", 2036, 2, 7, 6, 28, 15, 500,
         {0, 0}, {0, 0}, {0xFFFFFFFF, 0x40000000}, {0xFFFFFFFF, 0x40000000},
         {"Ref time=Invalid", "Org=Invalid", "Rec=2036/02/07 06:28:15.250", "Xmt=2036/02/07 06:28:15.250",
          "Sys=2036/02/07 06:28:15.500", "Offset=2147483647.500,Roundtrip delay=4294967295.5000"}},
    };
    for (const ReportEraCase& c : cases) {
        NTPPacket h = ServerHeader();
        h.reference = Wire(c.reference.seconds, c.reference.fraction);
        h.originate = Wire(c.originate.seconds, c.originate.fraction);
        h.receive = Wire(c.receive.seconds, c.receive.fraction);
        h.transmit = Wire(c.transmit.seconds, c.transmit.fraction);
        FakeClock clock(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        // Bypasses the fixture's Report because each case has its own clock, and reads it with
        // NowUnwrapped so that T4 keeps counting past 2^32 and can serve as the pivot.
        const ReportLines lines = FormatReport(7, NetAddress::V4(Address("192.0.2.9")), h, CNTPClock(clock).NowUnwrapped(), lookup);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines) << c.what;
    }
}

struct FirstLineCase {
    const char* what;
    void (*change)(NTPPacket&);
    const char* expectedPart;
};

// Each case changes one aspect of the same header and looks for a piece of the line. The
// surrounding spaces matter: " Poll: 1 " must not match a longer number such as 1073741824.
TEST_F(ReportTest, FirstLineFields) {
    // Poll is 2 to the exponent, truncated, so -1 gives 0, and it stays at 2147483647 from 31
    // upward. Precision -21 is about 0.00000048 and rounds to 0.000000, where -20 still shows
    // 0.000001. The largest root delay is 65535.99998 s and prints as 65536.000.
    const FirstLineCase cases[] = {
        {"client LI 3 VN 4", [](NTPPacket& h) { h.li_vn_mode = 0xE3; }, " Mode: 3(client) LI: 3 VN: 4 "},
        {"mode 0", [](NTPPacket& h) { h.li_vn_mode = 0x18; }, " Mode: 0(Unknown) LI: 0 VN: 3 "},
        {"mode 1", [](NTPPacket& h) { h.li_vn_mode = 0x19; }, " Mode: 1(symmetric active) "},
        {"mode 2", [](NTPPacket& h) { h.li_vn_mode = 0x1A; }, " Mode: 2(symmetric passive) "},
        {"mode 5", [](NTPPacket& h) { h.li_vn_mode = 0x1D; }, " Mode: 5(broadcast) "},
        {"mode 6", [](NTPPacket& h) { h.li_vn_mode = 0x1E; }, " Mode: 6(reserved for NTP control message) "},
        {"mode 7", [](NTPPacket& h) { h.li_vn_mode = 0x1F; }, " Mode: 7(reserved for private use) "},
        {"four characters", [](NTPPacket& h) { std::memcpy(&h.ref_id, "ABCD", 4); }, " Refid=ABCD Delay"},
        {"bytes kept", [](NTPPacket& h) { std::memcpy(&h.ref_id, "\x7f\xff\x01\0", 4); }, " Refid=\x7f\xff\x01 Delay"},
        {"empty id", [](NTPPacket& h) { h.ref_id = 0; }, " Refid= Delay"},
        {"stratum 0", [](NTPPacket& h) { h.stratum = 0; h.ref_id = 0; }, " Stratum: 0 Poll: 64 Precision 0.000001 Refid=0.0.0.0 "},
        {"stratum 16", [](NTPPacket& h) { h.stratum = 16; h.ref_id = Address("192.0.2.1"); }, " Stratum: 16 Poll: 64 Precision 0.000001 Refid=192.0.2.1 "},
        {"stratum 255", [](NTPPacket& h) { h.stratum = 255; h.ref_id = Address("192.0.2.2"); }, " Stratum: 255 Poll: 64 Precision 0.000001 Refid=192.0.2.2 "},
        {"poll 0", [](NTPPacket& h) { h.poll = 0; }, " Poll: 1 "},
        {"poll -1", [](NTPPacket& h) { h.poll = -1; }, " Poll: 0 "},
        {"poll -128", [](NTPPacket& h) { h.poll = -128; }, " Poll: 0 "},
        {"poll 30", [](NTPPacket& h) { h.poll = 30; }, " Poll: 1073741824 "},
        {"poll 31", [](NTPPacket& h) { h.poll = 31; }, " Poll: 2147483647 "},
        {"poll 127", [](NTPPacket& h) { h.poll = 127; }, " Poll: 2147483647 "},
        {"precision -21", [](NTPPacket& h) { h.precision = -21; }, " Precision 0.000000 "},
        {"precision -6", [](NTPPacket& h) { h.precision = -6; }, " Precision 0.015625 "},
        {"precision 0", [](NTPPacket& h) { h.precision = 0; }, " Precision 1.000000 "},
        {"precision -128", [](NTPPacket& h) { h.precision = -128; }, " Precision 0.000000 "},
        {"delay max", [](NTPPacket& h) { h.root_delay = 0xFFFFFFFF; }, " Delay=65536.000 Disp=32768.000"},
        {"dispersion max", [](NTPPacket& h) { h.root_dispersion = 0xFFFFFFFF; }, " Delay=1.000 Disp=65536.000"},
    };
    // Stratum 16 uses this same address yet expects the dotted text, so the case fails if a
    // reference of that stratum is looked up.
    lookup.names["192.0.2.1"] = "ref.example";
    for (const FirstLineCase& c : cases) {
        NTPPacket header = ServerHeader();
        c.change(header);
        const std::string line = Report(header)[0];
        EXPECT_NE(line.find(c.expectedPart), std::string::npos) << c.what << ": " << line;
    }
}

// The line shows the sender first, but the lookups run the other way round. With a cache behind
// the lookup, this order decides which address was used most recently.
TEST_F(ReportTest, NamesTheReferenceBeforeTheSender) {
    NTPPacket h = ServerHeader();
    h.stratum = 2;
    h.ref_id = Address("192.0.2.1");
    Report(h, "192.0.2.9");
    EXPECT_EQ(lookup.asked, (std::vector<std::string>{"192.0.2.1", "192.0.2.9"}));
}

// Two limits apply. A reference name keeps 199 characters, while the sender's name has no limit of
// its own up to the 255 tried here and is cut only when the whole line is full.
TEST_F(ReportTest, LongNamesStayWithinTheBuffers) {
    NTPPacket h = ServerHeader();
    h.stratum = 3;
    h.ref_id = Address("192.0.2.1");
    lookup.names["192.0.2.1"] = std::string(300, 'r');
    lookup.names["192.0.2.9"] = std::string(255, 's');
    std::string line = Report(h)[0];
    EXPECT_NE(line.find("Msg 7 " + std::string(255, 's') + " Mode"), std::string::npos);
    EXPECT_NE(line.find("Refid=" + std::string(199, 'r') + " Delay=1.000"), std::string::npos) << line;

    lookup.names["192.0.2.9"] = std::string(5000, 's');
    line = Report(h)[0];
    // "Msg 7 " takes 6 characters, so the line is kReportLineBuffer - 1 long, leaving one place
    // for the terminating zero. Everything after the sender's name is lost.
    EXPECT_EQ(line, "Msg 7 " + std::string(kReportLineBuffer - 7, 's'));
}

TEST_F(ReportTest, LooksUpOnlyReferencesThatCanHaveAName) {
    struct Case {
        int stratum;
        const char* refid;
        bool lookedUp;
    };
    const Case cases[] = {
        {2, "192.0.2.1", true},    {15, "192.0.2.1", true},  {255, "192.0.2.1", true},
        {2, "0.0.0.0", false},     {3, "127.127.1.1", false}, {3, "127.127.255.0", false},
        {3, "127.126.1.1", true},  {3, "127.128.0.1", true},  {0, "82.65.84.69", false},
        {16, "192.0.2.1", false},  {0, "0.0.0.0", false},
    };
    lookup.names["192.0.2.1"] = "ref.example";
    for (const Case& c : cases) {
        NTPPacket h = ServerHeader();
        h.stratum = static_cast<std::uint8_t>(c.stratum);
        h.ref_id = Address(c.refid);
        // The fixture's lookup outlives the loop round, so without this the addresses of earlier
        // cases would still be in the list.
        lookup.asked.clear();
        const std::string line = Report(h, "192.0.2.9")[0];
        const std::vector<std::string> expected =
            c.lookedUp ? std::vector<std::string>{c.refid, "192.0.2.9"} : std::vector<std::string>{"192.0.2.9"};
        EXPECT_EQ(lookup.asked, expected) << c.stratum << " " << c.refid;
        // Tests count before indexing, because operator[] on a map would insert an empty name for
        // an address that has none, and later lookups would return it.
        const std::string shown = c.lookedUp && lookup.names.count(c.refid) ? lookup.names[c.refid] : c.refid;
        EXPECT_NE(line.find(" Refid=" + shown + " Delay="), std::string::npos) << line;
    }
}

/// Makes `name` the C library's locale for the test's lifetime, generating it when the
/// system lacks it; `ok` says whether that worked.
class ScopedLocale {
public:
    // A null name only queries the current locale. The result is copied into a string because a
    // later setlocale call may overwrite the C library's own.
    explicit ScopedLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
        ok = std::setlocale(LC_ALL, name) != nullptr;
        // Tries to generate the locale only when it could not be set. If the command fails, for
        // want of the tool or of permission, ok stays false and the test is skipped.
        if (!ok && std::system("localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1") == 0)
            ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool ok = false;

private:
    std::string m_previous;
};

// Guards the decimal point: printf-style formatting follows the C locale, and German writes 0,5.
// The reports are made once before the switch and again after it, and must match byte for byte.
TEST_F(ReportTest, LinesAreTheSameBytesInAGermanLocale) {
    std::vector<NTPPacket> headers;
    for (int precision : {-20, -6, 0, 5}) {
        NTPPacket h = ServerHeader();
        h.precision = static_cast<std::int8_t>(precision);
        h.root_delay = htonl(0x00018000);
        // The originate time is about 2.9289 s before the base second. T2 - T1 is then 3.1789 and
        // T4 - T1 is 3.4289, giving the offset (3.1789 - .0625) / 2 = 1.558 and the delay 3.4289 -
        // .1875 = 3.2414 checked at the end.
        h.originate = Wire(kSeconds2010 - 3, 0x12345678);
        headers.push_back(h);
    }
    std::vector<ReportLines> inC;
    for (const NTPPacket& h : headers) inC.push_back(Report(h));

    ScopedLocale german("de_DE.UTF-8");
    if (!german.ok) GTEST_SKIP() << "the de_DE.UTF-8 locale cannot be made here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // Without this proof the comparison below could pass simply because the locale never changed
    // how numbers print.
    ASSERT_STREQ(probe, "0,5") << "the locale is in effect";
    for (std::size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(Report(headers[i]), inC[i]);
    EXPECT_EQ(inC[0][6], "Offset=1.558,Roundtrip delay=3.2414");
}

TEST(PollSeconds, PowersOfTwoTruncatedAndSaturated) {
    // The counter is an int because an int8_t cannot exceed 127, and the loop would not end.
    for (int exponent = -128; exponent <= 127; ++exponent) {
        // The shift is reached only for 0 to 30, since 1 << 31 does not fit an int. From 31 upward
        // the largest int is expected instead.
        const int expected = exponent < 0 ? 0 : exponent >= 31 ? 2147483647 : 1 << exponent;
        EXPECT_EQ(PollSeconds(static_cast<std::int8_t>(exponent)), expected) << exponent;
    }
}

}  // namespace
