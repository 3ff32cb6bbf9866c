// SPDX-License-Identifier: GPL-3.0-or-later
// The values the record and a run's figures take from a message agree with what the
// report's lines show of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "ntp/MessageValues.h"
#include "platform/AddressText.h"
#include "support/FakeResolver.h"
#include "support/WireTimestamp.h"

namespace {

// Answers from a fixed table, and an address without an entry comes back as its dotted text, so
// the unnamed case needs no entry of its own.
class MapLookup : public NameLookup {
public:
    std::string Lookup(const NetAddress& address) override {
        const std::string dotted = address.Text();
        const auto found = names.find(dotted);
        return found == names.end() ? dotted : found->second;
    }
    std::map<std::string, std::string> names;
};

struct ValuesCase {
    const char* what;
    // A plain function pointer, which the lambdas convert to because they capture nothing. Each
    // one edits a fresh packet, so a case states just its difference from Answer().
    void (*change)(NTPPacket&);
};

// With T4 half a second past kSeconds2010, the fractions are T1 .0625, T2 .25, T3 .4375 and T4 .5.
// The offset is then (.1875 - .0625) / 2 = .0625 and the delay .4375 - .1875 = .25.
NTPPacket Answer() {
    NTPPacket h{};
    h.li_vn_mode = 0x1C;
    h.stratum = 2;
    h.ref_id = Address("192.0.2.1");
    h.originate = Wire(kSeconds2010, 0x10000000);
    h.receive = Wire(kSeconds2010, 0x40000000);
    h.transmit = Wire(kSeconds2010, 0x70000000);
    return h;
}

/// The text between "Refid=" and the last " Delay=" of a first report line.
std::string RefidText(const std::string& line) {
    // The 6 is the length of "Refid=", so the text starts right after the equals sign.
    const std::size_t from = line.find("Refid=") + 6;
    return line.substr(from, line.rfind(" Delay=") - from);
}

TEST(MessageValues, AgreeWithTheReportLines) {
    const ValuesCase cases[] = {
        {"named reference", [](NTPPacket&) {}},
        {"unnamed reference", [](NTPPacket& h) { h.ref_id = Address("192.0.2.2"); }},
        {"reference name cut to the report's buffer", [](NTPPacket& h) { h.ref_id = Address("192.0.2.3"); }},
        {"reference name with a zero byte", [](NTPPacket& h) { h.ref_id = Address("192.0.2.4"); }},
        {"stratum 1, three characters", [](NTPPacket& h) { h.stratum = 1; std::memcpy(&h.ref_id, "GPS\0", 4); }},
        {"stratum 1, four characters", [](NTPPacket& h) { h.stratum = 1; std::memcpy(&h.ref_id, "ABCD", 4); }},
        {"stratum 1, zero first", [](NTPPacket& h) { h.stratum = 1; std::memcpy(&h.ref_id, "\0BCD", 4); }},
        {"receive before originate", [](NTPPacket& h) { h.receive = Wire(kSeconds2010 - 3, 0x01000000); }},
        {"zero originate and receive", [](NTPPacket& h) { h.originate = h.receive = Wire(0, 0); }},
        {"whole-second fractions", [](NTPPacket& h) { h.transmit = Wire(kSeconds2010, 0xFFFFFFFF); }},
        {"last second of the era", [](NTPPacket& h) { h.receive = h.transmit = Wire(0xFFFFFFFF, 0xFFFFFFFF); }},
    };
    MapLookup lookup;
    lookup.names["192.0.2.1"] = "ref.example";
    // Longer than the report's room for a reference name. ReferenceName has to cut at the same
    // character as the line does, or the comparison fails.
    lookup.names["192.0.2.3"] = std::string(300, 'r');
    // The explicit length 5 keeps the zero byte and the "cd" behind it; built from the literal
    // alone, the string would end at "ab".
    lookup.names["192.0.2.4"] = std::string("ab\0cd", 5);
    const CNTPTime t4(kSeconds2010, 0x80000000);
    for (const ValuesCase& c : cases) {
        NTPPacket header = Answer();
        c.change(header);
        const ReportLines lines = FormatReport(1, NetAddress::V4(Address("192.0.2.9")), header, t4, lookup);
        const OffsetAndDelay values = ComputeOffsetAndDelay(header, t4);
        char last[128];
        // The precisions must stay those of the report's last line, three decimals for the offset
        // and four for the delay, because the texts are compared whole.
        std::snprintf(last, sizeof last, "Offset=%.3f,Roundtrip delay=%.4f", values.offset, values.delay);
        EXPECT_EQ(lines[6], last) << c.what;
        EXPECT_EQ(RefidText(lines[0]), ReferenceName(header, lookup)) << c.what;
    }
}

}  // namespace
