// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// NTP extension fields as NTS uses them: type, length (header included, a multiple of 4,
/// at least 16), body. Built into a datagram and walked in one, never past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint16_t kFieldUniqueIdentifier = 0x0104;
constexpr std::uint16_t kFieldCookie = 0x0204;
constexpr std::uint16_t kFieldCookiePlaceholder = 0x0304;
constexpr std::uint16_t kFieldAuthenticator = 0x0404;

constexpr std::size_t kFieldHeaderLength = 4;
constexpr std::size_t kFieldMinLength = 16;

/// One field found in a datagram: where it starts and where its body is.
struct ExtensionField {
    std::uint16_t type = 0;
    std::size_t offset = 0;  ///< of the field's header in the datagram
    std::size_t length = 0;  ///< of the whole field, header and padding included
    const std::uint8_t* body = nullptr;
    std::size_t bodyLength = 0;  ///< length minus the header
};

/// Appends a field of `type` holding `body`, padded with zeros to a multiple of 4 and to
/// at least `minLength` bytes in all.
void AppendField(std::vector<std::uint8_t>& out, std::uint16_t type, const std::uint8_t* body, std::size_t bodyLength,
                 std::size_t minLength = kFieldMinLength);

/// The fields of `size` bytes starting at `data`, in order. False (with the fields before
/// it) when a field is cut short, too short, or not a multiple of 4, or bytes are left
/// over that cannot be a field.
bool ParseFields(const std::uint8_t* data, std::size_t size, std::vector<ExtensionField>& fields,
                 std::size_t baseOffset = 0);

/// The authenticator field's parts: its nonce and ciphertext, within the field's body.
struct AuthenticatorParts {
    const std::uint8_t* nonce = nullptr;
    std::size_t nonceLength = 0;
    const std::uint8_t* ciphertext = nullptr;
    std::size_t ciphertextLength = 0;
};
/// Splits an authenticator's body; false when the lengths it names do not fit in it.
bool SplitAuthenticator(const ExtensionField& field, AuthenticatorParts& parts);

/// The name of field `type` for the report.
std::string FieldName(std::uint16_t type);
