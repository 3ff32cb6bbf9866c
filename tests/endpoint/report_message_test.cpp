// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "endpoint/NTPSocket.h"
#include "platform/AddressText.h"
#include "support/EndpointTestAccess.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/RecordingSink.h"

namespace {

// Feeds hand-built NTP headers straight into an endpoint and checks the text lines and counts that
// its sink records. Open has to come first, because Report delivers into the endpoint that Open
// makes. The clock, the resolver and the sink are fakes handed over by pointer, so the expected
// times and names follow from what the test sets.
class ReportMessageTest : public ::testing::Test {
protected:
    /// An endpoint whose first message gets `firstNumber`; its sink is `sink`.
    void Open(int firstNumber) {
        EndpointOptions options;
        options.port = 0;
        options.clock = &clock;
        options.resolver = &resolver;
        // Nothing runs in the background, so the tests read the sink as soon as Deliver returns.
        options.threads = false;
        options.localAddress = Address("127.0.0.1");
        options.firstMessageNumber = firstNumber;
        options.sinks = {&sink};
        endpoint = std::make_unique<CNTPSocket>(options);
    }
    /// `header` arrives from `sender` without a kernel stamp and is reported.
    void Report(DWORD sender, const NTPPacket& header) {
        unsigned char bytes[sizeof header];
        std::memcpy(bytes, &header, sizeof header);
        EndpointTestAccess::Deliver(*endpoint, bytes, sizeof bytes, NetAddress::V4(sender, 123));
    }

    ScopedTimeZone utc{"UTC0"};
    FakeClock clock{2010, 3, 15, 8, 30, 45, 500};
    FakeResolver resolver;
    RecordingSink sink;
    // Declared last and so destroyed first, while the clock, resolver and sink it points to still
    // exist.
    std::unique_ptr<CNTPSocket> endpoint;
};

NTPPacket StratumTwoAnswer() {
    NTPPacket h{};
    // In bits 00 011 100: leap indicator 0, version 3, mode 4.
    h.li_vn_mode = 0x1C;
    h.stratum = 2;
    h.poll = -1;
    h.precision = -21;
    // As unsigned 16.16 fixed point this is 65535.99998 seconds, which three decimals round to
    // 65536.000. All four bytes are equal, so it needs no htonl.
    h.root_delay = 0xFFFFFFFF;
    h.ref_id = Address("192.0.2.1");
    h.originate = {htonl(0xCF486EB5), 0};
    // A fraction of 0x40000000 is a quarter of 2^32, so receive and transmit lie 0.250 s after
    // originate. The reference time stays zero and is shown as Invalid.
    h.receive = {htonl(0xCF486EB5), htonl(0x40000000)};
    h.transmit = {htonl(0xCF486EB5), htonl(0x40000000)};
    return h;
}

TEST_F(ReportMessageTest, ShowsSevenLinesThenCountsAndNumbersEachMessage) {
    const std::string longName(255, 'n');
    resolver.AddName("192.0.2.9", longName);
    resolver.AddName("192.0.2.1", "upstream.example");
    // The first lookup takes three seconds; the report's own clock reading comes before it.
    resolver.onLookup = [this] { clock.Set(2010, 3, 15, 8, 30, 48, 500); };
    Open(41);
    const NTPPacket header = StratumTwoAnswer();
    Report(Address("192.0.2.9"), header);

    // With origin 45.000, receive and transmit 45.250 and arrival 45.500, the offset is (0.250 -
    // 0.250) / 2 = 0 and the round trip is 0.500 - 0 = 0.5. A clock read after the lookup would
    // give 48.500 and a round trip of 3.5.
    const std::vector<std::string> expected = {
        "Msg 41 " + longName +
            " Mode: 4(server) LI: 0 VN: 3 Stratum: 2 Poll: 0 Precision 0.000000 Refid=upstream.example "
            "Delay=65536.000 Disp=0.000",
        "Ref time=Invalid",
        "Org=2010/03/15 08:30:45.000",
        "Rec=2010/03/15 08:30:45.250",
        "Xmt=2010/03/15 08:30:45.250",
        "Sys=2010/03/15 08:30:45.500",
        "Offset=0.000,Roundtrip delay=0.5000",
    };
    EXPECT_EQ(sink.lines, expected);
    EXPECT_EQ(sink.linesAtMessage, std::vector<std::size_t>{7});
    // Both names are resolved side by side, so the resolver may hear of them in either order.
    std::vector<std::string> asked = resolver.ReverseLookups();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"192.0.2.1", "192.0.2.9"}));

    Report(Address("192.0.2.9"), header);
    EXPECT_EQ(sink.lines[7].rfind("Msg 42 ", 0), 0U);
    EXPECT_EQ(sink.linesAtMessage, (std::vector<std::size_t>{7, 14}));
    EXPECT_EQ(resolver.ReverseLookups().size(), 2U) << "both names come from the cache the second time";
}

TEST_F(ReportMessageTest, NamesTheSenderByItsAddressOfEitherFamilyAndItsPort) {
    struct SenderCase {
        const char* address;
        const char* shown;  ///< in the first line and the value
    };
    // No name is known for these senders, so the address stands in: shortened for IPv6, as plain
    // IPv4 when mapped, and with its zone kept for the link-local one.
    const SenderCase cases[] = {
        {"192.0.2.9", "192.0.2.9"},
        {"2001:db8::5", "2001:db8::5"},
        {"2001:0db8:0:0:0:0:0:0005", "2001:db8::5"},
        {"::ffff:192.0.2.9", "192.0.2.9"},
        {"fe80::1%lo", "fe80::1%lo"},
    };
    Open(0);
    const NTPPacket header = StratumTwoAnswer();
    unsigned char bytes[sizeof header];
    std::memcpy(bytes, &header, sizeof header);
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.address);
        NetAddress sender = Net(c.address);
        sender.SetPort(123);
        EndpointTestAccess::Deliver(*endpoint, bytes, sizeof bytes, sender);
        ASSERT_FALSE(sink.reported.empty());
        EXPECT_EQ(sink.reported.back().senderName, c.shown);
        EXPECT_EQ(sink.reported.back().sender.Port(), 123);
        EXPECT_NE(sink.reported.back().lines[0].find(std::string(" ") + c.shown + " Mode: 4(server) "), std::string::npos)
            << sink.reported.back().lines[0];
    }
    // An IPv6 sender with a name shows the name.
    resolver.AddName("2001:db8::77", "v6.example");
    EndpointTestAccess::Deliver(*endpoint, bytes, sizeof bytes, Net("2001:db8::77"));
    EXPECT_EQ(sink.reported.back().senderName, "v6.example");
}

TEST_F(ReportMessageTest, MessageNumbersWrapInsteadOfOverflowing) {
    // The first number is the largest int. The next has to come out as the smallest, which a plain
    // signed increment does not guarantee, as its overflow is undefined.
    Open(2147483647);
    const NTPPacket header = StratumTwoAnswer();
    Report(Address("192.0.2.9"), header);
    Report(Address("192.0.2.9"), header);
    EXPECT_EQ(sink.lines[0].rfind("Msg 2147483647 ", 0), 0U);
    EXPECT_EQ(sink.lines[7].rfind("Msg -2147483648 ", 0), 0U);
}

}  // namespace
