// SPDX-License-Identifier: GPL-3.0-or-later
// The check's verdict on what a run learnt, for what servers on the network rarely show:
// unknown kiss codes, strata beyond 16, offsets on the threshold, labels perfdata must quote.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/CheckStatus.h"

namespace {

// Feeds hand-made observations to the check's judging code, with no network or program run
// involved. Answer builds the header a server would have sent, Answered wraps it in an observation
// with one request and one answer, and the two tests compare the resulting states and texts
// exactly. The first test judges servers one by one; the second takes three together and looks at
// the whole output.
NTPPacket Answer(int leap, int stratum, const char* refid) {
    NTPPacket header{};
    // Leap indicator in the top two bits, version 3 in the next three, mode 4 (server) in the low
    // three: leap 3 gives 192 + 24 + 4 = 220.
    header.li_vn_mode = static_cast<std::uint8_t>((leap << 6) | (3 << 3) | 4);
    header.stratum = static_cast<std::uint8_t>(stratum);
    // Four bytes are copied whatever the text's length, so a shorter code must be padded in the
    // literal, as "NO\0\0" is.
    std::memcpy(&header.ref_id, refid, 4);
    return header;
}

// The default header is one the check believes, leap 0 and stratum 2, so a case that passes only
// an offset is judged by its offset alone.
ServerObservation Answered(double offset, const NTPPacket& header = Answer(0, 2, "\x7f\0\0\x01")) {
    ServerObservation server;
    server.label = "ntp.test";
    server.sent = 1;
    server.answers = 1;
    server.offset = offset;
    server.lastAnswer = header;
    return server;
}

struct VerdictCase {
    const char* what;
    ServerObservation server;
    CheckState state;
    std::string sentence;
};

TEST(CheckStatus, JudgesWhatServersRarelyShow) {
    CheckOptions options;
    // 0.5 and 1 are exact in binary, so the case that sits on the threshold compares equal and not
    // a rounding error above it.
    options.warning = 0.5;
    options.critical = 1;
    const VerdictCase cases[] = {
        {"an offset on the warning threshold is still OK", Answered(0.5), CheckState::Ok,
         "offset 0.500000 s from ntp.test"},
        {"the size of a negative offset is judged", Answered(-0.75), CheckState::Warning,
         "offset -0.750000 s from ntp.test (over 0.5 s)"},
        {"over the critical threshold", Answered(-1.000001), CheckState::Critical,
         "offset -1.000001 s from ntp.test (over 1 s)"},
        {"a kiss code no standard gives", Answered(0, Answer(0, 0, "XYZW")), CheckState::Critical,
         "ntp.test cannot be trusted: kiss code XYZW (a code no standard gives)"},
        {"a short kiss code", Answered(0, Answer(0, 0, "NO\0\0")), CheckState::Critical,
         "ntp.test cannot be trusted: kiss code NO (a code no standard gives)"},
        {"stratum 0 without a code", Answered(0, Answer(0, 0, "\x01\x02\x03\x04")), CheckState::Critical,
         "ntp.test cannot be trusted: stratum 0 without a kiss code"},
        {"a stratum beyond 16", Answered(0, Answer(0, 17, "\0\0\0\0")), CheckState::Critical,
         "ntp.test cannot be trusted: stratum 17 (not a valid stratum)"},
        {"every reason at once", Answered(0, Answer(3, 0, "DENY")), CheckState::Critical,
         "ntp.test cannot be trusted: kiss code DENY (access denied by the server), leap indicator 3 "
         "(unsynchronised)"},
        {"leap second warnings are no distrust", Answered(0, Answer(1, 2, "\0\0\0\0")), CheckState::Ok,
         "offset 0.000000 s from ntp.test"},
    };
    for (const VerdictCase& c : cases) {
        const ServerVerdict verdict = Judge(c.server, options);
        EXPECT_EQ(verdict.state, c.state) << c.what;
        EXPECT_EQ(verdict.sentence, c.sentence) << c.what;
    }
}

TEST(CheckStatus, PerfdataLabelsArePlainOrQuoted) {
    ServerObservation pool = Answered(0.25);
    pool.label = "pool.test (127.0.0.2)";
    // Leap indicator 3 makes this server's offset unusable: the expected perfdata value is U, not
    // -0.125000s.
    ServerObservation odd = Answered(-0.125, Answer(3, 2, "\0\0\0\0"));
    odd.label = "a=b'c";
    ServerObservation silent;
    silent.label = "[::1]:4123";
    silent.sent = 2;
    // Two servers are critical here; the summary names the first of them in list order. Without
    // thresholds the warning and critical fields stay empty. A label with blanks is quoted, while
    // the one holding "=" and a quote has both replaced by "_" and then needs no quotes.
    const CheckResult result = CheckOutput({pool, odd, silent}, CheckOptions{});
    EXPECT_EQ(result.state, CheckState::Critical);
    EXPECT_EQ(result.output,
              "NTP CRITICAL: a=b'c cannot be trusted: leap indicator 3 (unsynchronised), worst of 3 servers"
              "|'offset_pool.test (127.0.0.2)'=0.250000s;;; offset_a_b_c=U;;; offset_[::1]:4123=U;;;\n"
              "OK: offset 0.250000 s from pool.test (127.0.0.2)\n"
              "CRITICAL: a=b'c cannot be trusted: leap indicator 3 (unsynchronised)\n"
              "CRITICAL: no answer from [::1]:4123 to 2 requests\n");
}

}  // namespace
