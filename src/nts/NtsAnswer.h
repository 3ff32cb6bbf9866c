// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Whether an answer to an NTS request holds: a pure function of the request's state and
/// the answer's bytes, and the lines that say so.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CookieJar.h"
#include "NtsRequest.h"

enum class NtsVerdict {
    Authenticated,
    NotNts,                ///< no extension fields, or fields that do not parse
    UnknownUniqueId,       ///< no unique identifier, or not the request's
    Nak,                   ///< the kiss code NTSN: the server could not use our cookie
    NoAuthenticator,
    BadAuthenticator,      ///< the authenticator does not verify, or does not parse
    FieldsAfterAuthenticator,
};

struct NtsAnswerCheck {
    NtsVerdict verdict = NtsVerdict::NotNts;
    /// The cookies the answer brought, decrypted; only when authenticated.
    std::vector<NtsCookie> cookies;
    bool Authenticated() const { return verdict == NtsVerdict::Authenticated; }
};

/// What the record keeps about an NTS answer.
struct NtsAnswerRecord {
    bool authenticated = false;
    std::string reason;  ///< empty when authenticated
    std::string aead;    ///< "AEAD_AES_SIV_CMAC_256"
    std::size_t cookiesLeft = 0;
    std::string uniqueId;  ///< the request's, in hex
};

/// True when the bytes after the 48-byte header are whole extension fields: what a
/// datagram longer than the plain lengths must be to be taken as an answer to an NTS
/// request (a 52- or 68-byte datagram with a key identifier and digest is not).
bool HasExtensionFields(const std::uint8_t* data, std::size_t size);

/// Checks `size` bytes of an answer (header and extension fields) against `state`.
NtsAnswerCheck CheckNtsAnswer(const std::uint8_t* data, std::size_t size, const NtsRequestState& state);

/// Why an answer is not authenticated, in words ("authenticator does not verify"); empty
/// when it is.
std::string NtsVerdictText(NtsVerdict verdict);
/// The report's line: "NTS: authenticated, 1 new cookie (7 left)" or
/// "NTS: not authenticated: <why>".
std::string NtsAnswerLine(const NtsAnswerCheck& check, std::size_t cookiesLeft);
/// The record's fields for an answer checked against `state`, of an exchange that agreed
/// on `aead`, with `cookiesLeft` in the jar once its new cookies are in.
NtsAnswerRecord RecordOf(const NtsAnswerCheck& check, const NtsRequestState& state, std::uint16_t aead,
                         std::size_t cookiesLeft);
/// One line for each extension field after the 48-byte header, at most `maxLines` (the
/// last says how many more there are), for the report of an NTS answer.
std::vector<std::string> ListExtensionFields(const std::uint8_t* data, std::size_t size, std::size_t maxLines = 16);

/// `bytes` as lower-case hex, for the record's unique identifier.
std::string HexText(const std::uint8_t* bytes, std::size_t length);
