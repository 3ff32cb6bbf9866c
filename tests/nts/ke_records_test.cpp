// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nts/KeRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the encoder and the incremental parser of key exchange records against bytes put together
// here. Small helpers encode single records and join them into answers; four ready-made records
// form the least answer that completes. The table test runs a fresh parser over each answer twice,
// whole and byte by byte, and wants the same state, problem and code both times. The other tests
// look at the request's bytes, the values taken from a good answer, and the limits on its size.
Bytes Record(bool critical, std::uint16_t type, Bytes body) { return EncodeKeRecord({critical, type, std::move(body)}); }

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

const Bytes kNtp = Record(true, 1, {0, 0});
// The body is a list of 16-bit numbers, high byte first, so {0, 15} offers algorithm 15 alone,
// while {0, 16, 0, 15} in the table offers 16 and then 15.
const Bytes kAead = Record(true, 4, {0, 15});
const Bytes kCookie = Record(false, 5, Bytes(100, 0xAB));
const Bytes kEnd = Record(true, 0, {});

TEST(KeRecords, RequestAsksForNtpV4WithAesSivCmac256) {
    // Each record is a 16-bit type whose top bit marks it critical, a 16-bit body length, and the
    // body. So 0x80, 1, 0, 2, 0, 0 is critical type 1 with a two-byte body holding protocol 0.
    // Type 4 with algorithm 15 follows, then the end record with length 0: 6 + 6 + 4 = 16 bytes.
    EXPECT_EQ(BuildKeRequest(), (Bytes{0x80, 1, 0, 2, 0, 0, 0x80, 4, 0, 2, 0, 15, 0x80, 0, 0, 0}));
}

TEST(KeRecords, ResponsesWholeOrByteByByte) {
    using S = KeResponseParser::State;
    struct Case {
        const char* what;
        Bytes bytes;
        S state;
        KeProblem problem;
        // The meaning depends on the problem: the server's own number for errors and warnings, the
        // type of the offending record for UnknownCritical and Malformed. A 0 can thus be error 0,
        // a malformed end record, or no code at all, so it has to be read together with the
        // problem.
        std::uint16_t code;
    };
    // The last two rows are not failures. An answer without its end record, or with a cookie
    // record one byte short (103 of 104 bytes), leaves the parser waiting for more.
    const Case cases[] = {
        {"complete", Join({kNtp, kAead, kCookie, kCookie, kEnd}), S::Complete, KeProblem::None, 0},
        {"several protocols and algorithms", Join({Record(true, 1, {0x80, 1, 0, 0}), Record(true, 4, {0, 16, 0, 15}), kCookie, kEnd}),
         S::Complete, KeProblem::None, 0},
        {"unknown record, not critical", Join({kNtp, kAead, Record(false, 0x1234, {1, 2, 3}), kCookie, kEnd}), S::Complete,
         KeProblem::None, 0},
        {"bytes after the end", Join({kNtp, kAead, kCookie, kEnd, Bytes{1, 2, 3}}), S::Complete, KeProblem::None, 0},
        {"unknown record, critical", Join({kNtp, kAead, Record(true, 0x1234, {}), kCookie, kEnd}), S::Failed,
         KeProblem::UnknownCritical, 0x1234},
        {"error 0", Join({Record(true, 2, {0, 0}), kEnd}), S::Failed, KeProblem::ServerError, 0},
        {"error 1", Join({Record(true, 2, {0, 1}), kEnd}), S::Failed, KeProblem::ServerError, 1},
        {"error 2 after the rest", Join({kNtp, kAead, Record(true, 2, {0, 2}), kEnd}), S::Failed, KeProblem::ServerError, 2},
        {"warning", Join({kNtp, Record(true, 3, {0x80, 0}), kEnd}), S::Failed, KeProblem::ServerWarning, 0x8000},
        {"no protocol offered", Join({Record(true, 1, {}), kAead, kCookie, kEnd}), S::Failed, KeProblem::NoNtpV4, 0},
        {"another protocol", Join({Record(true, 1, {0x80, 0}), kAead, kCookie, kEnd}), S::Failed, KeProblem::NoNtpV4, 0},
        {"no protocol record", Join({kAead, kCookie, kEnd}), S::Failed, KeProblem::NoNtpV4, 0},
        {"another algorithm", Join({kNtp, Record(true, 4, {0, 30}), kCookie, kEnd}), S::Failed, KeProblem::NoCommonAead, 0},
        {"no algorithm record", Join({kNtp, kCookie, kEnd}), S::Failed, KeProblem::NoCommonAead, 0},
        {"no cookie", Join({kNtp, kAead, kEnd}), S::Failed, KeProblem::NoCookies, 0},
        {"odd algorithm list", Join({kNtp, Record(true, 4, {0, 15, 0}), kCookie, kEnd}), S::Failed, KeProblem::Malformed, 4},
        {"end with a body", Join({kNtp, kAead, kCookie, Record(true, 0, {0})}), S::Failed, KeProblem::Malformed, 0},
        {"empty cookie", Join({kNtp, kAead, Record(false, 5, {}), kEnd}), S::Failed, KeProblem::Malformed, 5},
        {"error without a number", Join({Record(true, 2, {1}), kEnd}), S::Failed, KeProblem::Malformed, 2},
        {"port of three bytes", Join({kNtp, kAead, kCookie, Record(true, 7, {0, 1, 2}), kEnd}), S::Failed,
         KeProblem::Malformed, 7},
        {"server name with a newline", Join({kNtp, kAead, kCookie, Record(true, 6, Text("a\nb")), kEnd}), S::Failed,
         KeProblem::Malformed, 6},
        {"empty server name", Join({kNtp, kAead, kCookie, Record(true, 6, {}), kEnd}), S::Failed, KeProblem::Malformed, 6},
        {"server name too long", Join({kNtp, kAead, kCookie, Record(true, 6, Bytes(256, 'a')), kEnd}), S::Failed,
         KeProblem::Malformed, 6},
        {"no end yet", Join({kNtp, kAead, kCookie}), S::NeedMore, KeProblem::None, 0},
        {"record cut short", Join({kNtp, kAead, Bytes(kCookie.begin(), kCookie.end() - 1)}), S::NeedMore,
         KeProblem::None, 0},
    };
    for (const Case& c : cases) {
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byteByByte ? ", byte by byte" : ", whole"));
            KeResponseParser parser;
            // Single bytes split headers and bodies at every possible place. This loop also keeps
            // feeding after the parser has completed or failed, so a result once reached must not
            // change.
            if (byteByByte)
                for (std::uint8_t byte : c.bytes) parser.Feed(&byte, 1);
            else
                parser.Feed(c.bytes.data(), c.bytes.size());
            EXPECT_EQ(parser.CurrentState(), c.state);
            EXPECT_EQ(parser.Problem(), c.problem);
            EXPECT_EQ(parser.Code(), c.code);
        }
    }
}

TEST(KeRecords, CompleteResponseHoldsCookiesServerAndPort) {
    KeResponseParser parser;
    // The two cookies differ in length and content, which shows that their order is kept. The port
    // bytes 0x04, 0xD2 are 4 * 256 + 210 = 1234.
    const Bytes bytes = Join({kNtp, kAead, kCookie, Record(false, 5, {1, 2, 3}), Record(true, 6, Text("ntp.example")),
                              Record(true, 7, {0x04, 0xD2}), kEnd});
    ASSERT_EQ(parser.Feed(bytes.data(), bytes.size()), KeResponseParser::State::Complete);
    const KeResponse& response = parser.Response();
    EXPECT_EQ(response.aead, kAeadAesSivCmac256);
    EXPECT_EQ(response.cookies, (std::vector<Bytes>{Bytes(100, 0xAB), Bytes{1, 2, 3}}));
    EXPECT_EQ(response.ntpServer, "ntp.example");
    EXPECT_EQ(response.ntpPort, 1234);

    // Without server and port records the name stays empty and the port falls back to 123.
    KeResponseParser plain;
    const Bytes least = Join({kNtp, kAead, kCookie, kEnd});
    plain.Feed(least.data(), least.size());
    EXPECT_EQ(plain.Response().ntpServer, "");
    EXPECT_EQ(plain.Response().ntpPort, 123);
}

TEST(KeRecords, ResponsesBeyondTheLimitsAreRefused) {
    std::vector<Bytes> manyCookies = {kNtp, kAead};
    // The <= makes one cookie more than the limit. No end record follows, so the refusal has to
    // come from the count itself and not from a check at the end.
    for (std::size_t i = 0; i <= kKeMaxCookies; ++i) manyCookies.push_back(Record(false, 5, {1}));
    const Bytes cookies = Join(manyCookies);
    KeResponseParser tooManyCookies;
    EXPECT_EQ(tooManyCookies.Feed(cookies.data(), cookies.size()), KeResponseParser::State::Failed);
    EXPECT_EQ(tooManyCookies.Problem(), KeProblem::TooLarge);

    // Records that never end: unknown ones, harmless each, but without end.
    const Bytes filler = Record(false, 0x2000, Bytes(1000, 0));
    KeResponseParser endless;
    // Each filler record takes 1004 bytes, 4 of header and 1000 of body. The loop ends once the
    // total is above the limit, which it passes by at most one record.
    for (std::size_t sent = 0; sent <= kKeMaxResponseBytes; sent += filler.size())
        endless.Feed(filler.data(), filler.size());
    EXPECT_EQ(endless.CurrentState(), KeResponseParser::State::Failed);
    EXPECT_EQ(endless.Problem(), KeProblem::TooLarge);
}

}  // namespace
