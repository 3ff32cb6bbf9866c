// SPDX-License-Identifier: GPL-3.0-or-later
// The key exchange and authenticated NTP against a real chronyd serving NTS with a
// certificate the test makes, and every failure line against servers of the test's own,
// all inside a network namespace of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "KeTestServer.h"
#include "nts/KeRecords.h"
#include "nts/KeyExchange.h"
#include "nts/NtsAnswer.h"
#include "nts/NtsSession.h"
#include "nts/SivCmac.h"
#include "support/Chronyd.h"
#include "support/FakeResolver.h"
#include "support/LabCertificates.h"
#include "support/NetworkNamespace.h"
#include "support/UdpPeer.h"

namespace {

constexpr char kServer[] = "127.0.0.2";      ///< chronyd, named nts.test
constexpr char kOwnServers[] = "127.0.0.3";  ///< the test's own key exchange servers
constexpr char kClient[] = "127.0.0.9";
constexpr int kAnswerTimeoutMs = 2000;

/// One namespace, certificate and chronyd for the whole suite: starting them is the slow part.
class NtsServer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ns = new NetworkNamespace("hl-nts-" + std::to_string(getpid()), "127.0.0.2 nts.test\n");
        certificates = new LabCertificates("nts.test");
        if (!ns->Ready() || !certificates->Ready()) return;
        chronyd = new ChronydServer(kServer, 123, ns,
                                    "ntsserverkey " + certificates->KeyFile() + "\nntsservercert " +
                                        certificates->CertFile() + "\nntsport 4460\n");
    }
    static void TearDownTestSuite() {
        delete chronyd;
        delete certificates;
        delete ns;
    }

    void SetUp() override {
        ASSERT_TRUE(ns->Ready()) << ns->error;
        ASSERT_TRUE(certificates->Ready()) << certificates->error;
        ASSERT_TRUE(chronyd->Running()) << chronyd->error;
        resolver.AddAddress("nts.test", kServer);
        resolver.AddAddress("other.test", kServer);
        resolver.AddAddress("own.test", kOwnServers);
        inside = std::make_unique<ScopedNamespaceEntry>(*ns);
        ASSERT_TRUE(inside->Entered());
    }

    KeRequest Request(const std::string& host, unsigned short port = kNtsKePort) {
        KeRequest request;
        request.host = host;
        request.port = port;
        request.caFile = certificates->CaFile();
        request.resolver = &resolver;
        return request;
    }

    /// A client request's 48-byte header: version 4, mode 3, a transmit time of its own.
    static std::vector<std::uint8_t> ClientHeader() {
        std::vector<std::uint8_t> header(48, 0);
        header[0] = 0x23;
        SecureRandom(header.data() + 40, 8);
        return header;
    }

    /// Sends `datagram` to chronyd's NTP port and waits for its answer.
    static bool Exchange(UdpPeer& client, const std::vector<std::uint8_t>& datagram, Datagram& answer) {
        return client.SendTo(Datagram(datagram.begin(), datagram.end()), kServer, 123) &&
               client.Receive(answer, nullptr, kAnswerTimeoutMs);
    }

    static NetworkNamespace* ns;
    static LabCertificates* certificates;
    static ChronydServer* chronyd;
    FakeResolver resolver;
    std::unique_ptr<ScopedNamespaceEntry> inside;
};

NetworkNamespace* NtsServer::ns = nullptr;
LabCertificates* NtsServer::certificates = nullptr;
ChronydServer* NtsServer::chronyd = nullptr;

TEST_F(NtsServer, KeyExchangeOnItsOwnThreadGivesKeysEightCookiesAndItsLine) {
    auto results = std::make_shared<WorkerResults<KeOutcome>>();
    KeRequest request = Request("nts.test");
    request.tag = 7;
    StartKeyExchange(request, results);
    const std::vector<KeOutcome> outcomes = results->WaitAndTake(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    ASSERT_EQ(outcomes.size(), 1U);
    const KeOutcome& outcome = outcomes[0];
    ASSERT_TRUE(outcome.Ok()) << KeLine(outcome);
    EXPECT_EQ(outcome.tag, 7);
    EXPECT_EQ(outcome.aead, kAeadAesSivCmac256);
    EXPECT_EQ(outcome.cookies.size(), 8U);
    ASSERT_NE(outcome.keys, nullptr);
    EXPECT_NE(outcome.keys->c2s, outcome.keys->s2c);
    // The certificate the test made is valid for 30 days from now.
    const std::time_t now = std::time(nullptr);
    EXPECT_GT(outcome.certificate.expires, now + 29 * 86400);
    EXPECT_LT(outcome.certificate.expires, now + 31 * 86400);
    std::tm utc{};
    gmtime_r(&outcome.certificate.expires, &utc);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    EXPECT_EQ(KeLine(outcome), "NTS-KE nts.test:4460: TLS1.3, certificate CN=nts.test (issuer CN=Horalith Lab CA, valid until " +
                                   std::string(date) + "), AEAD_AES_SIV_CMAC_256, 8 cookies, NTP server 127.0.0.2:123, " +
                                   std::to_string(outcome.elapsed.count()) + " ms");
}

TEST_F(NtsServer, AnswersAuthenticateAndRefillTheJarWhileChangedOnesDoNot) {
    const KeOutcome outcome = RunKeyExchange(Request("nts.test"));
    ASSERT_TRUE(outcome.Ok()) << KeLine(outcome);
    NtsSession session(outcome);
    UdpPeer client(kClient);
    ASSERT_TRUE(client.Bound()) << client.error;

    // More requests than the exchange gave cookies: each answer brings back the one used.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        NtsRequestState state;
        const std::optional<std::vector<std::uint8_t>> request = session.Request(ClientHeader().data(), state);
        ASSERT_TRUE(request.has_value());
        Datagram answer;
        ASSERT_TRUE(Exchange(client, *request, answer));
        const NtsAnswerCheck check = session.Accept(answer.data(), answer.size(), state);
        ASSERT_TRUE(check.Authenticated()) << NtsVerdictText(check.verdict);
        EXPECT_EQ(NtsAnswerLine(check, session.CookiesLeft()), "NTS: authenticated, 1 new cookie (8 left)");
    }

    // Cookies of a second exchange, taken by hand from here on.
    const KeOutcome second = RunKeyExchange(Request("nts.test"));
    ASSERT_TRUE(second.Ok()) << KeLine(second);
    CookieJar jar;
    for (const NtsCookie& cookie : second.cookies) jar.Add(cookie);
    // The same answer with one bit of its receive timestamp flipped, or checked against
    // another request's identifier, is not authenticated.
    const NtsRequestState state = NewNtsRequestState(second.keys);
    Datagram answer;
    ASSERT_TRUE(Exchange(client, BuildNtsRequest(ClientHeader().data(), state, *jar.Take(), 0), answer));
    ASSERT_TRUE(CheckNtsAnswer(answer.data(), answer.size(), state).Authenticated());
    Datagram flipped = answer;
    flipped[35] ^= 0x01;
    EXPECT_EQ(CheckNtsAnswer(flipped.data(), flipped.size(), state).verdict, NtsVerdict::BadAuthenticator);
    const NtsRequestState other = NewNtsRequestState(second.keys);
    EXPECT_EQ(CheckNtsAnswer(answer.data(), answer.size(), other).verdict, NtsVerdict::UnknownUniqueId);

    // Each placeholder brings one more cookie beside the one for the cookie used.
    const NtsRequestState asking = NewNtsRequestState(second.keys);
    ASSERT_TRUE(Exchange(client, BuildNtsRequest(ClientHeader().data(), asking, *jar.Take(), 3), answer));
    EXPECT_EQ(CheckNtsAnswer(answer.data(), answer.size(), asking).cookies.size(), 4U);

    // A cookie the server cannot read gets its NTS NAK.
    NtsCookie spoiled = *jar.Take();
    spoiled[spoiled.size() / 2] ^= 0x80;
    const NtsRequestState nakState = NewNtsRequestState(second.keys);
    ASSERT_TRUE(Exchange(client, BuildNtsRequest(ClientHeader().data(), nakState, spoiled, 0), answer));
    const NtsAnswerCheck nak = CheckNtsAnswer(answer.data(), answer.size(), nakState);
    EXPECT_EQ(nak.verdict, NtsVerdict::Nak);
    EXPECT_EQ(NtsAnswerLine(nak, jar.Size()), "NTS: not authenticated: " + NtsVerdictText(NtsVerdict::Nak));
}

TEST_F(NtsServer, EachFailureHasALineThatSaysWhatFailedAndWhy) {
    LabCertificates expired("own.test", true);
    ASSERT_TRUE(expired.Ready()) << expired.error;
    const auto records = [](std::vector<KeRecord> list, bool end = true) {
        std::vector<std::uint8_t> bytes;
        if (end) list.push_back({true, static_cast<std::uint16_t>(KeRecordType::EndOfMessage), {}});
        for (const KeRecord& record : list) {
            const std::vector<std::uint8_t> encoded = EncodeKeRecord(record);
            bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        }
        return bytes;
    };
    const KeRecord ntp{true, 1, {0, 0}};
    const KeRecord aead{true, 4, {0, 15}};
    const KeRecord cookie{false, 5, std::vector<std::uint8_t>(64, 0xC0)};
    LabCertificates own("own.test");
    ASSERT_TRUE(own.Ready()) << own.error;
    KeTestServer errorServer(kOwnServers, 0, own.CertFile(), own.KeyFile(), records({{true, 2, {0, 1}}}));
    KeTestServer criticalServer(kOwnServers, 0, own.CertFile(), own.KeyFile(),
                                records({ntp, aead, {true, 0x1234, {1, 2}}, cookie}));
    KeTestServer plainServer(kOwnServers, 0, own.CertFile(), own.KeyFile(), records({aead, cookie}));
    KeTestServer cutServer(kOwnServers, 0, own.CertFile(), own.KeyFile(), records({ntp, aead, cookie}, false));
    KeTestServer expiredServer(kOwnServers, 0, expired.CertFile(), expired.KeyFile(), records({ntp, aead, cookie}));
    SilentListener silent(kOwnServers, 4460);
    ASSERT_TRUE(errorServer.Listening() && criticalServer.Listening() && plainServer.Listening() &&
                expiredServer.Listening() && cutServer.Listening() && silent.Listening());

    struct Case {
        const char* what;
        KeRequest request;
        KeFailure failure;
        std::string line;
    };
    KeRequest untrusted = Request("nts.test");
    untrusted.caFile.clear();
    KeRequest silentRequest = Request("own.test");
    silentRequest.timeLimit = std::chrono::milliseconds(300);
    KeRequest ownCa = Request("own.test", errorServer.Port());
    ownCa.caFile = own.CaFile();
    KeRequest critical = ownCa, plain = ownCa, cut = ownCa, expiredRequest = ownCa;
    cut.port = cutServer.Port();
    critical.port = criticalServer.Port();
    plain.port = plainServer.Port();
    expiredRequest.port = expiredServer.Port();
    expiredRequest.caFile = expired.CaFile();
    const Case cases[] = {
        {"untrusted", untrusted, KeFailure::Untrusted,
         "NTS-KE nts.test:4460: failed: certificate not trusted: CN=nts.test is issued by CN=Horalith Lab CA, which "
         "is not in the trust store (add its CA certificate to trust it)"},
        {"another name", Request("other.test"), KeFailure::WrongName,
         "NTS-KE other.test:4460: failed: certificate is for another name: CN=nts.test, not other.test"},
        {"address instead of the name", Request(kServer), KeFailure::WrongName,
         "NTS-KE 127.0.0.2:4460: failed: certificate is for another name: CN=nts.test, not 127.0.0.2"},
        {"refused", Request("nts.test", 4461), KeFailure::Refused,
         "NTS-KE nts.test:4461: failed: connection refused: nothing serves NTS-KE on port 4461"},
        {"no name", Request("missing.test"), KeFailure::NameNotFound,
         "NTS-KE missing.test:4460: failed: the name missing.test does not resolve"},
        {"silent", silentRequest, KeFailure::TimedOut,
         "NTS-KE own.test:4460: failed: timed out after 300 ms in the TLS handshake"},
        {"error record", ownCa, KeFailure::ServerError,
         "NTS-KE own.test:" + std::to_string(errorServer.Port()) + ": failed: the server sent error 1 (bad request)"},
        {"unknown critical", critical, KeFailure::UnknownCritical,
         "NTS-KE own.test:" + std::to_string(criticalServer.Port()) +
             ": failed: the server sent a critical record of unknown type 4660"},
        {"no NTPv4", plain, KeFailure::NoNtpV4,
         "NTS-KE own.test:" + std::to_string(plainServer.Port()) +
             ": failed: the server does not offer NTPv4 as next protocol"},
        {"closed early", cut, KeFailure::ClosedEarly,
         "NTS-KE own.test:" + std::to_string(cutServer.Port()) +
             ": failed: the server closed the connection early, before the end of its answer"},
        {"expired", expiredRequest, KeFailure::Expired,
         "NTS-KE own.test:" + std::to_string(expiredServer.Port()) +
             ": failed: certificate expired: CN=own.test was valid until 2020-03-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeOutcome outcome = RunKeyExchange(c.request);
        EXPECT_EQ(outcome.failure, c.failure) << KeLine(outcome);
        EXPECT_EQ(KeLine(outcome), c.line);
    }
}

}  // namespace
