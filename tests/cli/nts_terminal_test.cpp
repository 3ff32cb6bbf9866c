// SPDX-License-Identifier: GPL-3.0-or-later
// NTS through the program in the terminal, each test in a network namespace of its own: a
// real chronyd serving NTS with a certificate the test makes answers a run authenticated,
// its cookies renewed as they are used; key exchanges that fail say why in one line and end
// the run with status 1; an answer changed on its way by a relay of the test's own is
// reported as not authenticated and not counted.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Program.h"
#include "support/ChildProcess.h"
#include "support/Chronyd.h"
#include "support/LabCertificates.h"
#include "support/NetworkNamespace.h"
#include "support/TextPatterns.h"
#include "support/UdpPeer.h"

namespace {

// It must outlast the slowest case here, an exchange with the silent listener, which takes 5 s to
// time out and may be tried more than once in a run.
constexpr int kRunTimeoutMs = 30000;
constexpr char kServer[] = "127.0.0.2";  ///< chronyd, named nts.test
constexpr char kRelay[] = "127.0.0.5";   ///< the relay that changes answers
// Name lookups in the namespace are answered from these lines. silent.test is the address
// SilentListener takes; the relay has no name because chronyd's configuration gives it by address.
constexpr char kHosts[] = "127.0.0.2 nts.test\n127.0.0.3 silent.test\n";

// The process id keeps test programs running side by side apart, and the counter keeps the tests
// of one program apart: process 4711 gets hl-nts-cli-4711-1, then hl-nts-cli-4711-2.
std::string NamespaceName() {
    static int made = 0;
    return "hl-nts-cli-" + std::to_string(getpid()) + "-" + std::to_string(++made);
}

/// chronyd's configuration lines for NTS with `certificates`, and `more`.
std::string NtsConfig(const LabCertificates& certificates, const std::string& more = std::string()) {
    // `more` starts on a fresh line and has to bring its own line end. Port 4460 is written into
    // the patterns of the tests below, so the two change together.
    return "ntsserverkey " + certificates.KeyFile() + "\nntsservercert " + certificates.CertFile() +
           "\nntsport 4460\n" + more;
}

// Text that is no JSON object gives an empty object, whose values read as empty strings, 0 or
// false. A broken record line therefore fails the comparisons below instead of stopping the test
// program.
QJsonObject Parsed(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

/// The lines of `lines` that match `pattern`.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& pattern) {
    // The order of the lines is kept. The test of failed exchanges relies on it when it compares
    // the i-th exchange printed with the i-th record.
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (MatchesWhole(line, pattern)) found.push_back(line);
    return found;
}

// \S+ takes numbers as well as the "-/-/-" of a run without answers, so all three tests share this
// pattern. It ends before the counts that NTS adds, which each test appends.
const std::string kSummaryFigures = R"(elapsed \d+\.\d{3} s, offset min/mean/max \S+ s, delay min/mean/max \S+ s)";

TEST(NtsTerminal, TenAuthenticatedAnswersOneExchangeCookiesRenewedAndRecorded) {
    // Declared first, so destroyed last: chronyd is given a pointer to the namespace and has to be
    // gone before it.
    NetworkNamespace ns(NamespaceName(), kHosts);
    ASSERT_TRUE(ns.Ready()) << ns.error;
    // The certificate's name must be the one the program is told to ask, here the name kHosts maps
    // to chronyd's address.
    LabCertificates certificates("nts.test");
    ASSERT_TRUE(certificates.Ready()) << certificates.error;
    ChronydServer chronyd(kServer, 123, &ns, NtsConfig(certificates));
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    TempDir dir;
    const std::string record = dir.path() + "/record.jsonl";

    // Ten requests take more cookies than the exchange gives: each answer brings one back.
    // The delay lets the answers come between the requests even when the exchange is slow.
    ChildProcess horalith(ns.Inside(Horalith({"-t", "--nts", "--nts-ca", certificates.CaFile(), "-n", "10", "-d",
                                              "200", "-r", record, "nts.test"})),
                          ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 0) << horalith.Output();
    const std::vector<std::string> lines = Lines(horalith.Output());

    const std::vector<std::string> exchanges = Matching(lines, "NTS-KE .*");
    // Has to stop the test when it fails, because exchanges[0] is read below for the line and
    // again for the record.
    ASSERT_EQ(exchanges.size(), 1U) << horalith.Output();
    // Only the date and the milliseconds are left open. The 8 cookies matter: with ten requests to
    // make, a run that used cookies up without renewing them could not manage on this one
    // exchange.
    EXPECT_TRUE(MatchesWhole(exchanges[0],
                             R"(NTS-KE nts\.test:4460: TLS1\.3, certificate CN=nts\.test \(issuer )"
                             R"(CN=Horalith Lab CA, valid until \d{4}-\d\d-\d\d\), )"
                             R"(AEAD_AES_SIV_CMAC_256, 8 cookies, NTP server 127\.0\.0\.2:123, \d+ ms)"))
        << exchanges[0];
    // The optional s takes both "1 new cookie" and "2 new cookies".
    EXPECT_EQ(Matching(lines, R"(NTS: authenticated, \d+ new cookies? \(\d+ left\))").size(), 10U)
        << horalith.Output();
    EXPECT_TRUE(Matching(lines, "NTS: not authenticated.*").empty());
    // Each answer lists its extension fields.
    EXPECT_GE(Matching(lines, ".*[Aa]uthenticator.*").size(), 10U) << horalith.Output();
    EXPECT_TRUE(MatchesWhole(lines.back(), "Summary: sent 10, received 10, answers 10, unanswered 0, " +
                                               kSummaryFigures + ", not authenticated 0"))
        << lines.back();

    // One JSON object per line, of two kinds: the exchange and the answers. Any other kind ends
    // the test at the ASSERT in the loop.
    const std::vector<std::string> records = Lines(ReadFile(record));
    int answers = 0;
    int exchangeRecords = 0;
    for (const std::string& line : records) {
        const QJsonObject parsed = Parsed(line);
        if (parsed.value("kind").toString() == "nts-ke") {
            ++exchangeRecords;
            EXPECT_TRUE(parsed.value("ok").toBool());
            // The record holds the same text as the terminal, milliseconds included, so both must
            // come from one measurement.
            EXPECT_EQ(parsed.value("line").toString().toStdString(), exchanges[0]);
            EXPECT_EQ(parsed.value("aead").toString(), "AEAD_AES_SIV_CMAC_256");
            EXPECT_EQ(parsed.value("ntp_server").toString(), kServer);
            continue;
        }
        ASSERT_EQ(parsed.value("kind").toString(), "ntp") << line;
        ++answers;
        // The bare NTP message is 48 bytes; the extension fields of NTS come on top of it.
        EXPECT_GT(parsed.value("length").toInt(), 68) << line;
        EXPECT_EQ(parsed.value("server").toObject().value("given").toString(), "nts.test") << line;
        const QJsonObject nts = parsed.value("nts").toObject();
        EXPECT_TRUE(nts.value("authenticated").toBool()) << line;
        // The key has to be there with a JSON null. A key left out reads as undefined, for which
        // isNull() is false.
        EXPECT_TRUE(nts.value("reason").isNull()) << line;
        EXPECT_EQ(nts.value("aead").toString(), "AEAD_AES_SIV_CMAC_256");
        EXPECT_GE(nts.value("cookies_left").toInt(), 1) << line;
        // 64 hex digits are an identifier of 32 bytes.
        EXPECT_TRUE(MatchesWhole(nts.value("unique_id").toString().toStdString(), "[0-9a-f]{64}")) << line;
    }
    // Without these counts an empty record would pass, since the loop above would then check
    // nothing.
    EXPECT_EQ(exchangeRecords, 1);
    EXPECT_EQ(answers, 10);
}

/// A TCP listener that takes connections and never says a word.
class SilentListener {
public:
    // Has to be constructed inside the namespace, because a socket belongs to the one it was
    // created in and stays there afterwards. accept is not called: the kernel completes the TCP
    // handshake for connections in the backlog, so the client connects and then waits for a TLS
    // answer that does not come.
    SilentListener(const std::string& address, unsigned short port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        NetAddress at;
        NetAddress::Parse(address, at);
        at.SetPort(port);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // listen is tried only when bind succeeded; both return 0 on success.
        m_listening = bind(m_fd, at.Sockaddr(), at.Length()) == 0 && listen(m_fd, 8) == 0;
    }
    ~SilentListener() { close(m_fd); }
    bool Listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

TEST(NtsTerminal, AFailedKeyExchangeIsOneLineNothingIsSentAndTheStatusIsOne) {
    NetworkNamespace ns(NamespaceName(), kHosts);
    ASSERT_TRUE(ns.Ready()) << ns.error;
    LabCertificates certificates("nts.test");
    ASSERT_TRUE(certificates.Ready()) << certificates.error;
    ChronydServer chronyd(kServer, 123, &ns, NtsConfig(certificates));
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    // A pointer, so that the listener can be made inside the block, where this thread is in the
    // namespace, and live on until the test ends.
    std::unique_ptr<SilentListener> silent;
    {
        ScopedNamespaceEntry inside(ns);
        ASSERT_TRUE(inside.Entered());
        silent = std::make_unique<SilentListener>("127.0.0.3", 4460);
    }
    ASSERT_TRUE(silent->Listening());

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string line;  ///< the exchange's line, a pattern
    };
    // The same chronyd runs for all cases and the arguments alone make the exchange fail. The
    // first leaves out --nts-ca; the others pass it, so that trust is not what fails there.
    const Case cases[] = {
        {"untrusted", {"nts.test"},
         R"(NTS-KE nts\.test:4460: failed: certificate not trusted: CN=nts\.test is issued by CN=Horalith Lab CA, )"
         R"(which is not in the trust store \(add its CA certificate to trust it\))"},
        {"refused", {"--nts-ca", certificates.CaFile(), "--nts-port", "4461", "nts.test"},
         R"(NTS-KE nts\.test:4461: failed: connection refused: nothing serves NTS-KE on port 4461)"},
        // With NTS the port a server's text names is its key exchange's.
        {"refused, port in the server's text", {"--nts-ca", certificates.CaFile(), "nts.test:4461"},
         R"(NTS-KE nts\.test:4461: failed: connection refused: nothing serves NTS-KE on port 4461)"},
        {"time limit", {"--nts-ca", certificates.CaFile(), "silent.test"},
         R"(NTS-KE silent\.test:4460: failed: timed out after 5 s .*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string record = dir.path() + "/record.jsonl";
        std::vector<std::string> arguments = {"-t", "--nts", "-n", "2", "-d", "100", "-r", record};
        // The case's own arguments come last, with the server at the very end, after the shared
        // options.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess horalith(ns.Inside(Horalith(arguments)), ErrorOutput::Apart);
        ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
        EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
        const std::vector<std::string> lines = Lines(horalith.Output());
        const std::vector<std::string> exchanges = Matching(lines, "NTS-KE .*");
        ASSERT_FALSE(exchanges.empty()) << horalith.Output();
        // How many exchanges a run tries is left open, but each one has to fail for the reason of
        // the case.
        for (const std::string& exchange : exchanges) EXPECT_TRUE(MatchesWhole(exchange, c.line)) << exchange;
        // Every request waited for an exchange that failed: none was sent.
        EXPECT_EQ(Matching(lines, "Couldn't send an NTS request: no key exchange worked").size(), 2U)
            << horalith.Output();
        EXPECT_TRUE(Matching(lines, "NTS: .*").empty());
        // The record keeps each exchange, with why it failed.
        const std::vector<std::string> records = Lines(ReadFile(record));
        // Equal sizes are needed before the loop uses one index for both lists.
        ASSERT_EQ(records.size(), exchanges.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const QJsonObject parsed = Parsed(records[i]);
            EXPECT_EQ(parsed.value("kind").toString(), "nts-ke");
            EXPECT_FALSE(parsed.value("ok").toBool());
            EXPECT_EQ(parsed.value("line").toString().toStdString(), exchanges[i]);
            const std::string error = parsed.value("error").toString().toStdString();
            EXPECT_FALSE(error.empty());
            // The printed line must end with the recorded reason: from a line of 80 characters and
            // an error of 30, the part from position 50 on is compared.
            EXPECT_EQ(exchanges[i].substr(exchanges[i].size() - error.size()), error);
        }
        // Requests that could not be made count neither as sent nor as unanswered. The failed
        // exchanges counted must be as many as the lines printed.
        EXPECT_TRUE(MatchesWhole(lines.back(), "Summary: sent 0, received 0, answers 0, unanswered 0, " +
                                                   kSummaryFigures + ", not authenticated 0, key exchanges failed " +
                                                   std::to_string(exchanges.size())))
            << lines.back();
    }
}

/// A relay on kRelay port 123 that passes requests on to chronyd and its answers back, with
/// one bit of the receive timestamp flipped.
class FlippingRelay {
public:
    // Both sockets are created while this thread is in the namespace and stay in it when the entry
    // ends. The thread starts last because Relay() uses both at once.
    explicit FlippingRelay(const NetworkNamespace& ns) {
        ScopedNamespaceEntry inside(ns);
        m_front = std::make_unique<UdpPeer>(kRelay, 123);
        m_back = std::make_unique<UdpPeer>(kRelay);
        m_thread = std::thread([this] { Relay(); });
    }
    // The thread has to be joined before the sockets it uses are destroyed. It sees the flag
    // within about 50 ms when idle, or after up to a second more when it is waiting for chronyd.
    ~FlippingRelay() {
        m_stop = true;
        m_thread.join();
    }
    bool Bound() const { return m_front->Bound() && m_back->Bound(); }

private:
    void Relay() {
        while (!m_stop) {
            Datagram request;
            NetAddress client;
            // The short wait is what lets the loop look at m_stop again while no request comes.
            if (!m_front->Receive(request, &client, 50)) continue;
            Datagram answer;
            // A request that chronyd leaves unanswered for a second is dropped, and the relay goes
            // on with the next.
            if (!m_back->SendTo(request, kServer, 123) || !m_back->Receive(answer, nullptr, 1000)) continue;
            // The receive timestamp's last fraction byte.
            if (answer.size() > 39) answer[39] ^= 0x01;
            // Sent from m_front, so the answer comes from the address and port the client asked.
            // The flipped bit is worth 2^-32 s, less than a nanosecond: the time stays plausible,
            // and it is the authenticator that gives the change away.
            m_front->SendTo(answer, client.Text(), client.Port());
        }
    }

    std::unique_ptr<UdpPeer> m_front;
    std::unique_ptr<UdpPeer> m_back;
    // Written by the thread that destroys the relay and read by the relay's own.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(NtsTerminal, AnAnswerChangedOnItsWayIsNotAuthenticatedAndNotCounted) {
    NetworkNamespace ns(NamespaceName(), kHosts);
    ASSERT_TRUE(ns.Ready()) << ns.error;
    LabCertificates certificates("nts.test");
    ASSERT_TRUE(certificates.Ready()) << certificates.error;
    // The key exchange sends the client to the relay.
    ChronydServer chronyd(kServer, 123, &ns, NtsConfig(certificates, std::string("ntsntpserver ") + kRelay + "\n"));
    ASSERT_TRUE(chronyd.Running()) << chronyd.error;
    FlippingRelay relay(ns);
    ASSERT_TRUE(relay.Bound());

    ChildProcess horalith(ns.Inside(Horalith({"-t", "--nts", "--nts-ca", certificates.CaFile(), "-n", "3", "-d",
                                              "100", "nts.test"})),
                          ErrorOutput::Apart);
    ASSERT_TRUE(horalith.WaitForExit(kRunTimeoutMs)) << horalith.Output();
    EXPECT_EQ(horalith.exitCode, 1) << horalith.Output();
    const std::vector<std::string> lines = Lines(horalith.Output());
    EXPECT_EQ(Matching(lines, R"(NTS-KE nts\.test:4460: .*, NTP server 127\.0\.0\.5:123, \d+ ms)").size(), 1U)
        << horalith.Output();
    // Three requests fit in the cookies of one exchange, so the rejected answers do not lead to a
    // second one.
    EXPECT_EQ(Matching(lines, "NTS: not authenticated: authenticator does not verify").size(), 3U)
        << horalith.Output();
    // A changed answer counts as received but does not settle its request, which stays unanswered;
    // that is why the run ends with status 1.
    EXPECT_TRUE(MatchesWhole(lines.back(), "Summary: sent 3, received 3, answers 0, unanswered 3, " +
                                               kSummaryFigures + ", not authenticated 3"))
        << lines.back();
}

}  // namespace
