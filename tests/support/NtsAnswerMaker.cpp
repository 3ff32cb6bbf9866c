// SPDX-License-Identifier: GPL-3.0-or-later
#include "NtsAnswerMaker.h"

#include "nts/ExtensionFields.h"

// Builds the answer front to back, with the authenticator last so that it covers the header and
// the identifier, while the cookies travel in its sealed plaintext.
std::vector<std::uint8_t> MakeNtsAnswer(const NtsUniqueId& id, const NtsKey& s2c, const std::vector<NtsCookie>& cookies) {
    std::vector<std::uint8_t> answer(48, 0);
    answer[0] = 0x24;
    answer[1] = 2;
    // Each timestamp byte holds its own index, so the four differ.
    for (int i = 16; i < 48; ++i) answer[i] = static_cast<std::uint8_t>(i);
    AppendField(answer, kFieldUniqueIdentifier, id.data(), id.size());

    std::vector<std::uint8_t> plaintext;
    for (const NtsCookie& cookie : cookies) AppendField(plaintext, kFieldCookie, cookie.data(), cookie.size());
    AppendAuthenticator(answer, s2c, plaintext.data(), plaintext.size());
    return answer;
}
