// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nts/CookieJar.h"
#include "nts/ExtensionFields.h"
#include "nts/NtsAnswer.h"
#include "nts/NtsRequest.h"
#include "nts/NtsSession.h"
#include "support/NtsAnswerMaker.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exercises NTS-protected NTP without a network: requests are built and taken apart, and answers
// come from a test-side maker. A request's state holds its unique identifier and keys, and the
// answer must be checked with that same state, so the tests carry it from one to the other.
// Altered copies of one good answer lead to the different verdicts, and the last tests follow
// cookies through session and jar. The keys are fixed, and the two directions differ in each byte,
// so a mix-up of c2s and s2c shows.
std::shared_ptr<const NtsKeys> TestKeys() {
    auto keys = std::make_shared<NtsKeys>();
    for (std::size_t i = 0; i < keys->c2s.size(); ++i) {
        keys->c2s[i] = static_cast<std::uint8_t>(i);
        keys->s2c[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    return keys;
}

const Bytes kHeader = [] {
    Bytes header(48, 0);
    // 0x23 is version 4 and mode 3, a client request: 4 * 8 + 3 = 35. Bytes 40 to 47, the transmit
    // timestamp, get distinct values, so a header that is not copied faithfully is noticed.
    header[0] = 0x23;
    for (int i = 40; i < 48; ++i) header[i] = static_cast<std::uint8_t>(i);
    return header;
}();

std::vector<ExtensionField> Fields(const Bytes& datagram) {
    std::vector<ExtensionField> fields;
    // The last argument makes field offsets count from the start of the datagram rather than from
    // the first field. The tests use them directly as positions in the whole datagram.
    EXPECT_TRUE(ParseFields(datagram.data() + 48, datagram.size() - 48, fields, 48));
    return fields;
}

TEST(NtsRequest, CarriesIdentifierCookiePlaceholdersAndAnAuthenticatorTheServerVerifies) {
    const NtsRequestState state = NewNtsRequestState(TestKeys());
    const Bytes cookie(98, 0xC0);
    const Bytes request = BuildNtsRequest(kHeader.data(), state, cookie, 3);
    ASSERT_EQ(Bytes(request.begin(), request.begin() + 48), kHeader);

    const std::vector<ExtensionField> fields = Fields(request);
    ASSERT_EQ(fields.size(), 6U);
    const std::uint16_t types[] = {kFieldUniqueIdentifier, kFieldCookie, kFieldCookiePlaceholder,
                                   kFieldCookiePlaceholder, kFieldCookiePlaceholder, kFieldAuthenticator};
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].type, types[i]) << i;
    EXPECT_EQ(Bytes(fields[0].body, fields[0].body + 32), Bytes(state.uniqueId.begin(), state.uniqueId.end()));
    // Only the cookie's own 98 bytes are compared; the two padding bytes behind them are left out.
    EXPECT_EQ(Bytes(fields[1].body, fields[1].body + cookie.size()), cookie);
    EXPECT_EQ(fields[1].length, 104U);  // 4 + 98, padded to a multiple of 4
    // A placeholder takes as much room as the cookie, so the server can send one cookie for each
    // without its answer outgrowing the request.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(fields[i].length, fields[1].length);

    // As the server checks it: the authenticator covers everything before it, under c2s.
    AuthenticatorParts parts;
    ASSERT_TRUE(SplitAuthenticator(fields[5], parts));
    EXPECT_EQ(parts.nonceLength, kNonceLength);
    Bytes plaintext;
    // The authenticator's offset serves as the length of the associated data: everything from byte
    // 0 up to the authenticator itself.
    EXPECT_TRUE(SivOpen(state.keys->c2s, parts.nonce, parts.nonceLength, request.data(), fields[5].offset,
                        parts.ciphertext, parts.ciphertextLength, plaintext));
    EXPECT_TRUE(plaintext.empty());
    Bytes changed = request;
    // Byte 41 lies in the transmit timestamp, so this shows that the NTP header is covered as well
    // as the fields.
    changed[41] ^= 1;
    EXPECT_FALSE(SivOpen(state.keys->c2s, parts.nonce, parts.nonceLength, changed.data(), fields[5].offset,
                         parts.ciphertext, parts.ciphertextLength, plaintext));

    EXPECT_NE(NewNtsRequestState(state.keys).uniqueId, state.uniqueId);
}

TEST(NtsAnswer, ChecksIdentifierAuthenticatorAndCookies) {
    const NtsRequestState state = NewNtsRequestState(TestKeys());
    const Bytes cookie(100, 0x5A);
    const Bytes good = MakeNtsAnswer(state.uniqueId, state.keys->s2c, {cookie});
    // The authenticator is the last field of a good answer. It starts at 84, after the 48-byte
    // header and the 36-byte identifier field.
    const std::size_t authAt = Fields(good).back().offset;
    // Keeps header and identifier, drops the authenticator, and sets stratum (byte 1) and
    // reference ID (bytes 12 to 15). The copy has a fixed length of 4, so the zero bytes inside
    // "\x7F\0\0\1" do not end it early.
    const auto headerAndId = [&](std::uint8_t stratum, const char* refId) {
        Bytes answer(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(authAt));
        answer[1] = stratum;
        std::memcpy(&answer[12], refId, 4);
        return answer;
    };
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        NtsVerdict verdict;
    };
    // The two nonce rows change the 16-bit nonce length at authAt + 4, which is 0x0010 in the good
    // answer. A high byte of 0x40 makes it 0x4010, or 16400 bytes, far beyond the field; a low
    // byte of 0 makes it empty. In the digest row, the 20 bytes after the header begin an
    // identifier field that claims 36 bytes, so they do not parse as a field.
    const Case cases[] = {
        {"as sent", [&] { return good; }, NtsVerdict::Authenticated},
        {"receive timestamp changed", [&] { Bytes a = good; a[35] ^= 0x10; return a; }, NtsVerdict::BadAuthenticator},
        {"ciphertext changed", [&] { Bytes a = good; a[good.size() - 5] ^= 1; return a; }, NtsVerdict::BadAuthenticator},
        {"sealed with the other key", [&] { return MakeNtsAnswer(state.uniqueId, state.keys->c2s, {cookie}); },
         NtsVerdict::BadAuthenticator},
        {"another identifier",
         [&] { return MakeNtsAnswer(NewNtsRequestState(state.keys).uniqueId, state.keys->s2c, {cookie}); },
         NtsVerdict::UnknownUniqueId},
        {"no identifier",
         [&] {
             // The authenticator is made with the right key, so the verdict rests on the missing
             // identifier alone.
             Bytes a(good.begin(), good.begin() + 48);
             AppendAuthenticator(a, state.keys->s2c, nullptr, 0);
             return a;
         },
         NtsVerdict::UnknownUniqueId},
        {"no authenticator", [&] { return headerAndId(2, "\x7F\0\0\1"); }, NtsVerdict::NoAuthenticator},
        {"NTS NAK", [&] { return headerAndId(0, "NTSN"); }, NtsVerdict::Nak},
        {"a field after the authenticator",
         [&] {
             Bytes a = good;
             AppendField(a, 0x2004, nullptr, 0);
             return a;
         },
         NtsVerdict::FieldsAfterAuthenticator},
        {"nonce longer than the field",
         [&] { Bytes a = good; a[authAt + 4] = 0x40; return a; }, NtsVerdict::BadAuthenticator},
        {"empty nonce", [&] { Bytes a = good; a[authAt + 5] = 0; return a; }, NtsVerdict::BadAuthenticator},
        {"last field cut short", [&] { return Bytes(good.begin(), good.end() - 4); }, NtsVerdict::NotNts},
        {"header only", [&] { return Bytes(good.begin(), good.begin() + 48); }, NtsVerdict::NotNts},
        {"header and a 20-byte digest", [&] { Bytes a(good.begin(), good.begin() + 68); return a; }, NtsVerdict::NotNts},
        {"shorter than a header", [&] { return Bytes(good.begin(), good.begin() + 20); }, NtsVerdict::NotNts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes answer = c.make();
        const NtsAnswerCheck check = CheckNtsAnswer(answer.data(), answer.size(), state);
        EXPECT_EQ(check.verdict, c.verdict) << NtsVerdictText(check.verdict);
        EXPECT_EQ(HasExtensionFields(answer.data(), answer.size()), c.verdict != NtsVerdict::NotNts);
        // Cookies come out only with the Authenticated verdict, so those of a refused answer do
        // not reach the caller.
        EXPECT_EQ(check.cookies.empty(), c.verdict != NtsVerdict::Authenticated);
    }
    EXPECT_EQ(CheckNtsAnswer(good.data(), good.size(), state).cookies, std::vector<NtsCookie>{cookie});
}

TEST(NtsAnswer, LinesSayWhetherItHoldsAndListTheFields) {
    const NtsRequestState state = NewNtsRequestState(TestKeys());
    NtsAnswerCheck check;
    check.verdict = NtsVerdict::Authenticated;
    EXPECT_EQ(NtsAnswerLine(check, 0), "NTS: authenticated, 0 new cookies (0 left)");
    check.cookies = {{1}};
    EXPECT_EQ(NtsAnswerLine(check, 7), "NTS: authenticated, 1 new cookie (7 left)");
    check.cookies = {{1}, {2}};
    EXPECT_EQ(NtsAnswerLine(check, 8), "NTS: authenticated, 2 new cookies (8 left)");
    // The two cookies from before are still in the check, yet the line for a refused answer does
    // not mention them.
    check.verdict = NtsVerdict::BadAuthenticator;
    EXPECT_EQ(NtsAnswerLine(check, 8), "NTS: not authenticated: authenticator does not verify");

    // The 15 becomes the algorithm's name in the record, and the 8 is the number of cookies left.
    const NtsAnswerRecord record = RecordOf(check, state, 15, 8);
    EXPECT_FALSE(record.authenticated);
    EXPECT_EQ(record.reason, "authenticator does not verify");
    EXPECT_EQ(record.aead, "AEAD_AES_SIV_CMAC_256");
    EXPECT_EQ(record.cookiesLeft, 8U);
    EXPECT_EQ(record.uniqueId, HexText(state.uniqueId.data(), state.uniqueId.size()));
    EXPECT_EQ(record.uniqueId.size(), 64U);

    const Bytes answer = MakeNtsAnswer(state.uniqueId, state.keys->s2c, {Bytes(100, 1)});
    // The identifier field is 4 + 32 = 36 bytes. The authenticator is 4 bytes of field header, 4
    // for its two lengths, 16 of nonce and 120 of ciphertext, 144 in all. The ciphertext is the
    // 104-byte field of the 100-byte cookie plus a 16-byte tag.
    EXPECT_EQ(ListExtensionFields(answer.data(), answer.size()),
              (std::vector<std::string>{
                  "Unique Identifier, 36 bytes: " + HexText(state.uniqueId.data(), state.uniqueId.size()),
                  "NTS Authenticator and Encrypted Extension Fields, 144 bytes: nonce 16 bytes, ciphertext 120 bytes"}));
    // The answer has 48 + 36 + 144 = 228 bytes. Without the last 6 the authenticator no longer
    // fits its stated length, so 222 - 84 = 138 bytes are left over.
    const Bytes cut(answer.begin(), answer.end() - 6);
    EXPECT_EQ(ListExtensionFields(cut.data(), cut.size()).back(), "138 bytes at offset 84 that are no extension field");

    Bytes many = answer;
    // With the two real fields this makes 22. A limit of 5 lines leaves room for 4 fields and a
    // closing line that counts the other 18. An empty field still takes 16 bytes, the least size
    // of a field.
    for (int i = 0; i < 20; ++i) AppendField(many, 0x7000, nullptr, 0);
    const std::vector<std::string> lines = ListExtensionFields(many.data(), many.size(), 5);
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[2], "extension field 0x7000, 16 bytes");
    EXPECT_EQ(lines[4], "18 more extension fields");
}

TEST(NtsSession, KeepsOnlyCookiesSealedForItsOwnKeysAndStopsWhenTheJarIsEmpty) {
    KeOutcome outcome;
    outcome.keys = TestKeys();
    outcome.cookies = {Bytes(40, 1)};
    NtsSession session(outcome);
    NtsRequestState state;
    const std::optional<Bytes> request = session.Request(kHeader.data(), state);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(state.keys, outcome.keys);
    // The only cookie is spent on this request, so the jar is empty when placeholders are counted.
    // The answer may then bring 8 cookies, one for the cookie sent and one for each of the 7
    // placeholders.
    EXPECT_EQ(Fields(*request).size(), 2U + 7U + 1U);  // identifier, cookie, 7 placeholders, authenticator
    NtsRequestState none;
    EXPECT_FALSE(session.Request(kHeader.data(), none).has_value());

    // An answer to a request of an earlier exchange is checked with that exchange's keys,
    // but its cookies are of no use to this one.
    const NtsRequestState earlier = NewNtsRequestState(TestKeys());
    // TestKeys makes a new object with the same bytes, so the session has to tell exchanges apart
    // by the key object and not by its contents. The answer itself still verifies.
    const Bytes late = MakeNtsAnswer(earlier.uniqueId, earlier.keys->s2c, {Bytes(40, 2)});
    EXPECT_TRUE(session.Accept(late.data(), late.size(), earlier).Authenticated());
    EXPECT_EQ(session.CookiesLeft(), 0U);
    const Bytes answer = MakeNtsAnswer(state.uniqueId, state.keys->s2c, {Bytes(40, 3), Bytes(40, 4)});
    EXPECT_TRUE(session.Accept(answer.data(), answer.size(), state).Authenticated());
    EXPECT_EQ(session.CookiesLeft(), 2U);
}

TEST(CookieJar, EachCookieOnceOldestFirstAndAtMostEight) {
    CookieJar jar;
    EXPECT_FALSE(jar.Take().has_value());
    // One less than the capacity, because the cookie a request sends already earns one in return:
    // 8 - 0 - 1 = 7.
    EXPECT_EQ(jar.PlaceholdersWanted(), 7);
    for (std::uint8_t i = 0; i < 10; ++i) jar.Add({i});
    EXPECT_EQ(jar.Size(), CookieJar::kCapacity);
    EXPECT_EQ(jar.PlaceholdersWanted(), 0);
    EXPECT_EQ(*jar.Take(), NtsCookie{2});  // the two oldest went when the jar was full
    // Seven cookies are left here, and 8 - 7 - 1 = 0. After the next Take there are six, which
    // gives 1. A full jar would come to -1, but the result is 0.
    EXPECT_EQ(jar.PlaceholdersWanted(), 0);
    EXPECT_EQ(*jar.Take(), NtsCookie{3});
    EXPECT_EQ(jar.PlaceholdersWanted(), 1);
    // Takes out the remaining six, 4 to 9, until Take has nothing more to give.
    while (jar.Take().has_value()) {
    }
    EXPECT_TRUE(jar.Empty());
}

}  // namespace
