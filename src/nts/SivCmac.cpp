// SPDX-License-Identifier: GPL-3.0-or-later
#include "SivCmac.h"

#include <nettle/siv-cmac.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

// Seals and opens messages with Nettle's SIV-CMAC and draws random bytes from the kernel. SivSeal
// and SivOpen share one layout, a 16-byte tag followed by as many bytes as the plaintext has, and
// set up a new key context on each call, so nothing carries over between calls. The assertions
// stop the build if Nettle's key or tag size differs from the header's.
static_assert(SIV_CMAC_AES128_KEY_SIZE == sizeof(NtsKey), "AEAD_AES_SIV_CMAC_256 takes two AES-128 keys");
static_assert(SIV_DIGEST_SIZE == kSivTagLength);

std::vector<std::uint8_t> SivSeal(const NtsKey& key, const std::uint8_t* nonce, std::size_t nonceLength,
                                  const std::uint8_t* ad, std::size_t adLength, const std::uint8_t* plaintext,
                                  std::size_t plaintextLength) {
    siv_cmac_aes128_ctx context;
    siv_cmac_aes128_set_key(&context, key.data());
    std::vector<std::uint8_t> ciphertext(plaintextLength + kSivTagLength);
    // Nettle wants the output length, tag included: 20 bytes of plaintext give 36, none give 16.
    siv_cmac_aes128_encrypt_message(&context, nonceLength, nonce, adLength, ad, ciphertext.size(), ciphertext.data(),
                                    plaintext);
    return ciphertext;
}

bool SivOpen(const NtsKey& key, const std::uint8_t* nonce, std::size_t nonceLength, const std::uint8_t* ad,
             std::size_t adLength, const std::uint8_t* ciphertext, std::size_t ciphertextLength,
             std::vector<std::uint8_t>& plaintext) {
    // Keeps the subtraction below from wrapping: 10 - 16 in std::size_t would ask for a huge
    // buffer.
    if (ciphertextLength < kSivTagLength || nonceLength < SIV_MIN_NONCE_SIZE) return false;
    siv_cmac_aes128_ctx context;
    siv_cmac_aes128_set_key(&context, key.data());
    plaintext.assign(ciphertextLength - kSivTagLength, 0);
    // Nettle writes through the pointer even for an empty message, so it gets a valid one.
    std::uint8_t none = 0;
    const bool verified = siv_cmac_aes128_decrypt_message(&context, nonceLength, nonce, adLength, ad, plaintext.size(),
                                                          plaintext.empty() ? &none : plaintext.data(), ciphertext) != 0;
    // SIV decrypts before it can check the tag, so the caller must not see these bytes.
    if (!verified) plaintext.clear();
    return verified;
}

void SecureRandom(std::uint8_t* out, std::size_t length) {
    // getrandom may give fewer bytes than asked; the loop then fills the rest.
    while (length > 0) {
        const ssize_t got = getrandom(out, length, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Without randomness no request may be sent: a predictable identifier or nonce
            // would let anyone forge answers.
            std::abort();
        }
        out += got;
        length -= static_cast<std::size_t>(got);
    }
}
