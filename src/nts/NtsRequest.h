// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// One NTS request: what the run keeps about it until its answer comes, and its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CookieJar.h"
#include "SivCmac.h"

/// The two keys a key exchange gives: the client's requests are sealed with `c2s`, the
/// server's answers with `s2c`.
struct NtsKeys {
    NtsKey c2s{};
    NtsKey s2c{};
};

constexpr std::size_t kUniqueIdLength = 32;
constexpr std::size_t kNonceLength = 16;
using NtsUniqueId = std::array<std::uint8_t, kUniqueIdLength>;

/// What the run's table of sent requests holds for an NTS request: its identifier and the
/// keys of the exchange it used (shared: an answer may come after a new exchange).
struct NtsRequestState {
    NtsUniqueId uniqueId{};
    std::shared_ptr<const NtsKeys> keys;
};

/// A state with a fresh identifier from the system's secure generator.
NtsRequestState NewNtsRequestState(std::shared_ptr<const NtsKeys> keys);

/// Appends the authenticator field: `plaintext` (extension fields, or nothing) sealed with
/// `key` under a fresh nonce, with everything in `datagram` so far as associated data.
void AppendAuthenticator(std::vector<std::uint8_t>& datagram, const NtsKey& key, const std::uint8_t* plaintext,
                         std::size_t plaintextLength);

/// The whole datagram: the 48 bytes of `header`, then the unique identifier, `cookie`,
/// `placeholders` placeholders as long as it, and the authenticator over all of that
/// sealed with the c2s key under a fresh nonce.
std::vector<std::uint8_t> BuildNtsRequest(const std::uint8_t* header, const NtsRequestState& state,
                                          const NtsCookie& cookie, int placeholders);
