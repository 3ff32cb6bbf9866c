// SPDX-License-Identifier: GPL-3.0-or-later
#include "NtsSession.h"

// Spends one cookie from the jar on each request and refills it from authenticated answers, so
// enough lost answers leave Request with nothing to send.
NtsSession::NtsSession(const KeOutcome& outcome)
    : m_keys(outcome.keys), m_aead(outcome.aead), m_ntpServer(outcome.ntpServer), m_ntpPort(outcome.ntpPort) {
    for (const NtsCookie& cookie : outcome.cookies) m_jar.Add(cookie);
}

std::optional<std::vector<std::uint8_t>> NtsSession::Request(const std::uint8_t* header, NtsRequestState& state) {
    if (m_keys == nullptr) return std::nullopt;
    const std::optional<NtsCookie> cookie = m_jar.Take();
    if (!cookie) return std::nullopt;
    state = NewNtsRequestState(m_keys);
    // Called after Take, so the jar no longer counts the cookie being spent.
    return BuildNtsRequest(header, state, *cookie, m_jar.PlaceholdersWanted());
}

NtsAnswerCheck NtsSession::Accept(const std::uint8_t* data, std::size_t size, const NtsRequestState& state) {
    NtsAnswerCheck check = CheckNtsAnswer(data, size, state);
    // Compares pointers, not key bytes: only states made from this very exchange match.
    if (check.Authenticated() && state.keys == m_keys)
        for (const NtsCookie& cookie : check.cookies) m_jar.Add(cookie);
    return check;
}
