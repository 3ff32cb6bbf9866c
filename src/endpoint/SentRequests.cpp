// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentRequests.h"

#include <cstring>

namespace {

std::uint64_t Bits(const NTPTimestamp& timestamp) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &timestamp, sizeof bits);
    return bits;
}

}  // namespace

SentRequests::SentRequests(std::size_t capacity) : m_transmits(capacity, 0), m_requests(capacity) {}

void SentRequests::Remember(const NetAddress& to, const NTPTimestamp& transmit, int server) {
    m_transmits[m_next] = Bits(transmit);
    m_requests[m_next] = Request{to, server};
    m_next = (m_next + 1) % m_requests.size();
    if (m_used < m_requests.size()) ++m_used;
}

int SentRequests::Match(const NetAddress& from, const NTPTimestamp& originate) {
    const std::uint64_t bits = Bits(originate);
    for (std::size_t i = 0; i < m_used; ++i) {
        if (m_transmits[i] != bits) continue;
        Request& request = m_requests[i];
        // Two servers may share a host on different ports.
        if (request.server < 0 || !request.to.SameHost(from) || request.to.Port() != from.Port()) continue;
        const int server = request.server;
        request.server = -1;
        return server;
    }
    return -1;
}

void SentRequests::Clear() {
    for (std::size_t i = 0; i < m_used; ++i) m_requests[i].server = -1;
    m_next = 0;
    m_used = 0;
}
