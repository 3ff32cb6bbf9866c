// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExtensionFields.h"

#include <cstdio>

#include "nts/NetworkWord.h"

namespace {

// Builds extension fields into a byte vector and finds them again in received bytes. ParseFields
// checks each stated length before using it and yields fields whose bodies point into the caller's
// data. SplitAuthenticator takes such a field and points its parts into the same bytes, so that
// data must outlive both results.
std::size_t Padded(std::size_t length) { return (length + 3) & ~static_cast<std::size_t>(3); }

}  // namespace

void AppendField(std::vector<std::uint8_t>& out, std::uint16_t type, const std::uint8_t* body, std::size_t bodyLength,
                 std::size_t minLength) {
    // The stated length covers header and padding: a 5-byte body needs 9, padded to 12, then
    // raised to the default minimum of 16, which leaves 7 zeros to append.
    std::size_t length = Padded(kFieldHeaderLength + bodyLength);
    if (length < minLength) length = Padded(minLength);
    out.push_back(static_cast<std::uint8_t>(type >> 8));
    out.push_back(static_cast<std::uint8_t>(type & 0xFF));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    if (bodyLength > 0) out.insert(out.end(), body, body + bodyLength);
    out.insert(out.end(), length - kFieldHeaderLength - bodyLength, 0);
}

bool ParseFields(const std::uint8_t* data, std::size_t size, std::vector<ExtensionField>& fields,
                 std::size_t baseOffset) {
    std::size_t at = 0;
    while (at < size) {
        if (size - at < kFieldHeaderLength) return false;
        ExtensionField field;
        field.type = NetworkWord(data + at);
        field.length = NetworkWord(data + at + 2);
        // The minimum also guarantees that the walk advances, and the last test keeps `at` from
        // passing `size`, so `size - at` never wraps.
        if (field.length < kFieldMinLength || field.length % 4 != 0 || field.length > size - at) return false;
        // Only the reported offset is shifted by the base; the body pointer is counted from
        // `data`.
        field.offset = baseOffset + at;
        field.body = data + at + kFieldHeaderLength;
        field.bodyLength = field.length - kFieldHeaderLength;
        fields.push_back(field);
        at += field.length;
    }
    return true;
}

bool SplitAuthenticator(const ExtensionField& field, AuthenticatorParts& parts) {
    if (field.bodyLength < 4) return false;
    const std::size_t nonceLength = NetworkWord(field.body);
    const std::size_t ciphertextLength = NetworkWord(field.body + 2);
    const std::size_t room = field.bodyLength - 4;
    // The nonce is checked first so that the subtraction cannot wrap. With room for 24 bytes and a
    // nonce of 16, a ciphertext of 10 pads to 12 and fails against the remaining 8.
    if (Padded(nonceLength) > room || Padded(ciphertextLength) > room - Padded(nonceLength)) return false;
    parts.nonce = field.body + 4;
    parts.nonceLength = nonceLength;
    parts.ciphertext = field.body + 4 + Padded(nonceLength);
    parts.ciphertextLength = ciphertextLength;
    return true;
}

std::string FieldName(std::uint16_t type) {
    switch (type) {
        case kFieldUniqueIdentifier: return "Unique Identifier";
        case kFieldCookie: return "NTS Cookie";
        case kFieldCookiePlaceholder: return "NTS Cookie Placeholder";
        case kFieldAuthenticator: return "NTS Authenticator and Encrypted Extension Fields";
        default: {
            char name[32];
            std::snprintf(name, sizeof name, "extension field 0x%04X", type);
            return name;
        }
    }
}
