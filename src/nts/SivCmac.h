// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// AEAD_AES_SIV_CMAC_256, the algorithm NTS authenticates with, over Nettle: the one
/// cipher behind one small interface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

/// A key of AEAD_AES_SIV_CMAC_256: two AES-128 keys, 32 bytes.
using NtsKey = std::array<std::uint8_t, 32>;
/// The tag SIV puts in front of the ciphertext.
constexpr std::size_t kSivTagLength = 16;

/// The ciphertext of `plaintext` (tag first, so kSivTagLength bytes longer) under `key`,
/// with `nonce` and the associated data `ad`.
std::vector<std::uint8_t> SivSeal(const NtsKey& key, const std::uint8_t* nonce, std::size_t nonceLength,
                                  const std::uint8_t* ad, std::size_t adLength, const std::uint8_t* plaintext,
                                  std::size_t plaintextLength);

/// The plaintext of `ciphertext` into `plaintext`; false when the tag does not verify
/// (or the ciphertext is shorter than a tag, or the nonce empty).
bool SivOpen(const NtsKey& key, const std::uint8_t* nonce, std::size_t nonceLength, const std::uint8_t* ad,
             std::size_t adLength, const std::uint8_t* ciphertext, std::size_t ciphertextLength,
             std::vector<std::uint8_t>& plaintext);

/// `length` bytes from the system's cryptographically secure generator (getrandom).
void SecureRandom(std::uint8_t* out, std::size_t length);
