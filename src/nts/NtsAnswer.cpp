// SPDX-License-Identifier: GPL-3.0-or-later
#include "NtsAnswer.h"

#include <algorithm>
#include <cstring>

#include "ExtensionFields.h"
#include "KeOutcome.h"
#include "KeRecords.h"
#include "ntp/NTPPacket.h"

namespace {

// Judges an NTP answer against the state of the request it should belong to, and words the result
// for the report and the record. CheckNtsAnswer parses the extension fields, then tests the
// identifier, the NAK, the authenticator's place and its seal, stopping at the first test that
// fails. Cookies are read only from the text decrypted by a successful last test. The functions
// keep no state between calls.
constexpr std::uint8_t kNakCode[4] = {'N', 'T', 'S', 'N'};

// A kiss code stands in the reference identifier, bytes 12 to 15, and counts only with stratum
// (byte 1) 0. The caller must have made sure of the header's length.
bool IsNak(const std::uint8_t* header) { return header[1] == 0 && std::memcmp(header + 12, kNakCode, 4) == 0; }

const ExtensionField* FindField(const std::vector<ExtensionField>& fields, std::uint16_t type) {
    const auto found = std::find_if(fields.begin(), fields.end(), [type](const ExtensionField& f) { return f.type == type; });
    return found == fields.end() ? nullptr : &*found;
}

/// True when the answer's first unique identifier is the request's.
bool MatchesUniqueId(const std::vector<ExtensionField>& fields, const NtsUniqueId& id) {
    // The length is tested before the comparison, so a short field is never read past its end. A
    // longer body matches when it begins with the identifier.
    const ExtensionField* field = FindField(fields, kFieldUniqueIdentifier);
    return field != nullptr && field->bodyLength >= id.size() && std::memcmp(field->body, id.data(), id.size()) == 0;
}

/// The cookies among the decrypted fields.
std::vector<NtsCookie> CookiesIn(const std::vector<std::uint8_t>& plaintext) {
    std::vector<ExtensionField> inner;
    std::vector<NtsCookie> cookies;
    // Decrypted fields that do not parse give no cookies, but the answer stays authenticated.
    if (!ParseFields(plaintext.data(), plaintext.size(), inner)) return cookies;
    // Cookies beyond the 64th are dropped here, while the key exchange refuses a response that has
    // too many.
    for (const ExtensionField& field : inner)
        if (field.type == kFieldCookie && cookies.size() < kKeMaxCookies)
            cookies.emplace_back(field.body, field.body + field.bodyLength);
    return cookies;
}

}  // namespace

bool HasExtensionFields(const std::uint8_t* data, std::size_t size) {
    std::vector<ExtensionField> fields;
    // A bare 48-byte header gives false: there must be at least one byte after it, and the length
    // test keeps the subtraction from wrapping.
    return size > static_cast<std::size_t>(kNTPHeaderLength) &&
           ParseFields(data + kNTPHeaderLength, size - kNTPHeaderLength, fields);
}

NtsAnswerCheck CheckNtsAnswer(const std::uint8_t* data, std::size_t size, const NtsRequestState& state) {
    NtsAnswerCheck check;
    std::vector<ExtensionField> fields;
    // The last argument makes field offsets count from the start of the datagram, which the
    // opening of the seal below relies on. Returning here leaves the initial verdict, NotNts, also
    // when the state has no keys.
    if (state.keys == nullptr || size <= static_cast<std::size_t>(kNTPHeaderLength) ||
        !ParseFields(data + kNTPHeaderLength, size - kNTPHeaderLength, fields, kNTPHeaderLength))
        return check;
    if (!MatchesUniqueId(fields, state.uniqueId)) {
        check.verdict = NtsVerdict::UnknownUniqueId;
        return check;
    }
    // Comes after the identifier, so a NAK that does not echo this request's is not taken for one,
    // and before the authenticator, since a NAK without one would otherwise be reported as
    // NoAuthenticator.
    if (IsNak(data)) {
        check.verdict = NtsVerdict::Nak;
        return check;
    }
    const auto auth = std::find_if(fields.begin(), fields.end(),
                                   [](const ExtensionField& f) { return f.type == kFieldAuthenticator; });
    if (auth == fields.end()) {
        check.verdict = NtsVerdict::NoAuthenticator;
        return check;
    }
    // Nothing after the authenticator is covered by it.
    if (auth + 1 != fields.end()) {
        // The search stops at the first authenticator, so a second one ends up here too.
        check.verdict = NtsVerdict::FieldsAfterAuthenticator;
        return check;
    }
    AuthenticatorParts parts;
    std::vector<std::uint8_t> plaintext;
    // The seal is checked with the server-to-client key over everything before the authenticator:
    // with one 36-byte field after the header its offset is 84, and bytes 0 to 83 are covered. An
    // empty nonce is refused without trying to open.
    if (!SplitAuthenticator(*auth, parts) || parts.nonceLength == 0 ||
        !SivOpen(state.keys->s2c, parts.nonce, parts.nonceLength, data, auth->offset, parts.ciphertext,
                 parts.ciphertextLength, plaintext)) {
        check.verdict = NtsVerdict::BadAuthenticator;
        return check;
    }
    check.verdict = NtsVerdict::Authenticated;
    check.cookies = CookiesIn(plaintext);
    return check;
}

std::string NtsVerdictText(NtsVerdict verdict) {
    switch (verdict) {
        case NtsVerdict::Authenticated: return std::string();
        case NtsVerdict::NotNts: return "no NTS extension fields";
        case NtsVerdict::UnknownUniqueId: return "unknown unique identifier";
        case NtsVerdict::Nak: return "NTS NAK (kiss code NTSN): the server did not accept the cookie";
        case NtsVerdict::NoAuthenticator: return "no authenticator";
        case NtsVerdict::BadAuthenticator: return "authenticator does not verify";
        case NtsVerdict::FieldsAfterAuthenticator: return "extension fields after the authenticator";
    }
    return std::string();
}

std::string NtsAnswerLine(const NtsAnswerCheck& check, std::size_t cookiesLeft) {
    if (!check.Authenticated()) return "NTS: not authenticated: " + NtsVerdictText(check.verdict);
    const std::size_t fresh = check.cookies.size();
    return "NTS: authenticated, " + std::to_string(fresh) + (fresh == 1 ? " new cookie (" : " new cookies (") +
           std::to_string(cookiesLeft) + " left)";
}

// The identifier comes from the request's state, not from the answer, so the record has it even
// when the answer carried none.
NtsAnswerRecord RecordOf(const NtsAnswerCheck& check, const NtsRequestState& state, std::uint16_t aead,
                         std::size_t cookiesLeft) {
    NtsAnswerRecord record;
    record.authenticated = check.Authenticated();
    record.reason = NtsVerdictText(check.verdict);
    record.aead = AeadName(aead);
    record.cookiesLeft = cookiesLeft;
    record.uniqueId = HexText(state.uniqueId.data(), state.uniqueId.size());
    return record;
}

std::vector<std::string> ListExtensionFields(const std::uint8_t* data, std::size_t size, std::size_t maxLines) {
    std::vector<std::string> lines;
    if (size <= static_cast<std::size_t>(kNTPHeaderLength)) return lines;
    std::vector<ExtensionField> fields;
    // A failed parse does not end the listing: the fields found are still shown, and the remainder
    // gets a line of its own at the end.
    const bool whole = ParseFields(data + kNTPHeaderLength, size - kNTPHeaderLength, fields, kNTPHeaderLength);
    // When they do not all fit, the last line counts the rest.
    std::size_t shown = fields.size();
    // One line is kept back for the count: 20 fields with a limit of 16 give 15 lines and "5 more
    // extension fields". The test for 0 keeps the subtraction from wrapping.
    if (shown > maxLines) shown = maxLines == 0 ? 0 : maxLines - 1;
    for (std::size_t i = 0; i < shown; ++i) {
        const ExtensionField& field = fields[i];
        std::string line = FieldName(field.type) + ", " + std::to_string(field.length) + " bytes";
        AuthenticatorParts parts;
        if (field.type == kFieldUniqueIdentifier)
            line += ": " + HexText(field.body, std::min<std::size_t>(field.bodyLength, kUniqueIdLength));
        else if (field.type == kFieldAuthenticator && SplitAuthenticator(field, parts))
            line += ": nonce " + std::to_string(parts.nonceLength) + " bytes, ciphertext " +
                    std::to_string(parts.ciphertextLength) + " bytes";
        lines.push_back(line);
    }
    if (shown < fields.size()) lines.push_back(std::to_string(fields.size() - shown) + " more extension fields");
    if (!whole) {
        // The unparsed part starts where the last field ends: a 36-byte field at offset 48 in a
        // 90-byte datagram leaves 6 bytes at offset 84.
        const std::size_t end = fields.empty() ? kNTPHeaderLength : fields.back().offset + fields.back().length;
        lines.push_back(std::to_string(size - end) + " bytes at offset " + std::to_string(end) +
                        " that are no extension field");
    }
    return lines;
}

std::string HexText(const std::uint8_t* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        // High half first, so 0x4F becomes "4f" and 0x05 keeps its leading zero.
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}
