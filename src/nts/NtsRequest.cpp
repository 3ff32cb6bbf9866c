// SPDX-License-Identifier: GPL-3.0-or-later
#include "NtsRequest.h"

#include "ExtensionFields.h"
#include "ntp/NTPPacket.h"

// Builds the datagram of an NTS request and the state its answer is later checked against. A fresh
// random identifier and the shared keys go into the state; BuildNtsRequest then adds identifier,
// cookie, placeholders and authenticator to a copy of the header.
NtsRequestState NewNtsRequestState(std::shared_ptr<const NtsKeys> keys) {
    NtsRequestState state;
    SecureRandom(state.uniqueId.data(), state.uniqueId.size());
    state.keys = std::move(keys);
    return state;
}

std::vector<std::uint8_t> BuildNtsRequest(const std::uint8_t* header, const NtsRequestState& state,
                                          const NtsCookie& cookie, int placeholders) {
    std::vector<std::uint8_t> datagram(header, header + kNTPHeaderLength);
    AppendField(datagram, kFieldUniqueIdentifier, state.uniqueId.data(), state.uniqueId.size());
    AppendField(datagram, kFieldCookie, cookie.data(), cookie.size());
    // A placeholder is as long as the cookie field, so the answer is no larger than the request.
    const std::vector<std::uint8_t> zeros(cookie.size(), 0);
    for (int i = 0; i < placeholders; ++i) AppendField(datagram, kFieldCookiePlaceholder, zeros.data(), zeros.size());
    // Must come last, because it covers just what the datagram holds by now. There is no
    // plaintext, so nothing is encrypted; `state.keys` must be set.
    AppendAuthenticator(datagram, state.keys->c2s, nullptr, 0);
    return datagram;
}

void AppendAuthenticator(std::vector<std::uint8_t>& datagram, const NtsKey& key, const std::uint8_t* plaintext,
                         std::size_t plaintextLength) {
    std::uint8_t nonce[kNonceLength];
    SecureRandom(nonce, sizeof nonce);
    // Sealed before the field is appended, so the authenticator does not cover itself.
    const std::vector<std::uint8_t> sealed =
        SivSeal(key, nonce, sizeof nonce, datagram.data(), datagram.size(), plaintext, plaintextLength);
    // Two 16-bit lengths, nonce and ciphertext, precede the data; 300 sealed bytes are written as
    // 01 2C.
    std::vector<std::uint8_t> body = {0, kNonceLength, static_cast<std::uint8_t>(sealed.size() >> 8),
                                      static_cast<std::uint8_t>(sealed.size() & 0xFF)};
    body.insert(body.end(), nonce, nonce + sizeof nonce);
    body.insert(body.end(), sealed.begin(), sealed.end());
    AppendField(datagram, kFieldAuthenticator, body.data(), body.size());
}
