// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "nts/KeOutcome.h"

namespace {

// Pins the exact text that KeLine makes of a key exchange outcome, for success and for failure.
// Outcomes are filled in by hand, with no socket or TLS session: a helper sets host, port and
// failure, and the tests add the fields their expected text depends on. Whole strings are
// compared, so even a changed comma or plural fails a test.
KeOutcome Outcome(const std::string& host, KeFailure failure) {
    KeOutcome outcome;
    outcome.host = host;
    outcome.port = 4460;
    outcome.failure = failure;
    return outcome;
}

TEST(KeLine, ExchangeThatWorked) {
    KeOutcome outcome = Outcome("nts.example", KeFailure::None);
    outcome.tlsVersion = "TLS1.3";
    outcome.haveCertificate = true;
    // The last value is in seconds since 1970 and falls on midnight UTC. Formatted in a time zone
    // west of Greenwich it would give 2027-02-28 instead.
    outcome.certificate = {"CN=nts.example", "CN=Example CA", 1803859200};  // 2027-03-01
    outcome.aead = 15;
    // The line shows only how many cookies there are, so eight equal one-byte cookies are enough.
    outcome.cookies.assign(8, NtsCookie{1});
    outcome.ntpServer = "192.0.2.1";
    outcome.ntpPort = 123;
    outcome.elapsed = std::chrono::milliseconds(87);
    EXPECT_EQ(KeLine(outcome),
              "NTS-KE nts.example:4460: TLS1.3, certificate CN=nts.example (issuer CN=Example CA, valid until "
              "2027-03-01), AEAD_AES_SIV_CMAC_256, 8 cookies, NTP server 192.0.2.1:123, 87 ms");

    // The same outcome is changed, so TLS version and elapsed time carry over. IPv6 addresses need
    // brackets to set the port apart, one cookie loses the plural, and algorithm 16 appears as a
    // bare number. The certificate clause depends on haveCertificate alone: the names are still
    // filled in here.
    outcome.host = "2001:db8::1";
    outcome.ntpServer = "2001:db8::2";
    outcome.ntpPort = 1123;
    outcome.cookies.resize(1);
    outcome.aead = 16;
    outcome.haveCertificate = false;
    EXPECT_EQ(KeLine(outcome), "NTS-KE [2001:db8::1]:4460: TLS1.3, AEAD algorithm 16, 1 cookie, NTP server "
                               "[2001:db8::2]:1123, 87 ms");
}

TEST(KeLine, FailuresTheServerTestsDoNotMeet) {
    struct Case {
        KeFailure failure;
        std::uint16_t code;
        const char* detail;
        const char* text;
    };
    // The code is printed for server errors and warnings. The Malformed row has one too, but its
    // text comes from the detail only.
    const Case cases[] = {
        {KeFailure::ServerError, 0, "", "the server sent error 0 (unrecognized critical record: it did not understand our request)"},
        {KeFailure::ServerError, 2, "", "the server sent error 2 (internal server error)"},
        {KeFailure::ServerError, 7, "", "the server sent error 7 (an error number this program does not know)"},
        {KeFailure::ServerWarning, 1, "", "the server sent warning 1, which this program does not know"},
        {KeFailure::NoCommonAead, 0, "", "no AEAD algorithm in common: the server does not offer AEAD_AES_SIV_CMAC_256"},
        {KeFailure::NoCookies, 0, "", "the server sent no cookies"},
        {KeFailure::ClosedEarly, 0, "before the end of its answer",
         "the server closed the connection early, before the end of its answer"},
        {KeFailure::Malformed, 7, "NTP port record of 3 bytes", "the server sent a malformed NTP port record of 3 bytes"},
        {KeFailure::TooLarge, 0, "more than 64 cookies", "the server's answer is too large: more than 64 cookies"},
        {KeFailure::NoAlpn, 0, "", "the server does not speak NTS-KE (no ALPN ntske/1)"},
        {KeFailure::CaFile, 0, "/no/such.pem", "cannot use the trusted certificates in /no/such.pem"},
        {KeFailure::Untrusted, 0, "",
         "certificate not trusted: its issuer is not in the trust store "
         "(add its CA certificate to trust it)"},
        {KeFailure::Expired, 0, "", "certificate expired"},
    };
    for (const Case& c : cases) {
        KeOutcome outcome = Outcome("nts.example", c.failure);
        outcome.code = c.code;
        outcome.detail = c.detail;
        EXPECT_EQ(KeLine(outcome), std::string("NTS-KE nts.example:4460: failed: ") + c.text);
    }
}

}  // namespace
