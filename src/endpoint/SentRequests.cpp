// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentRequests.h"

#include <netinet/in.h>

#include <cstring>
#include <utility>

namespace {

std::uint64_t Bits(const NTPTimestamp& timestamp) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &timestamp, sizeof bits);
    return bits;
}

/// Whether an answer from `from` can come from `to`, where a request went: the same host and
/// port (two servers may share a host on different ports); a link-local address given without
/// its interface matches its replies, which carry one.
bool Answerable(const NetAddress& to, const NetAddress& from) {
    if (to.Port() != from.Port()) return false;
    if (to.SameHost(from)) return true;
    if (!to.IsV6() || !from.IsV6()) return false;
    const auto* toV6 = reinterpret_cast<const sockaddr_in6*>(to.Sockaddr());
    const auto* fromV6 = reinterpret_cast<const sockaddr_in6*>(from.Sockaddr());
    return toV6->sin6_scope_id == 0 &&
           std::memcmp(&toV6->sin6_addr, &fromV6->sin6_addr, sizeof toV6->sin6_addr) == 0;
}

}  // namespace

void SentRequests::Begin(unsigned run, Clock::duration window) {
    m_run = run;
    m_window = window;
    m_requests.clear();
    m_order.clear();
}

bool SentRequests::Holds(const NTPTimestamp& transmit) const { return m_requests.count(Bits(transmit)) != 0; }

void SentRequests::Remember(const NetAddress& to, const NTPTimestamp& transmit, int server, Clock::time_point at,
                            std::optional<NtsRequestState> nts) {
    Expire(at);
    const std::uint64_t bits = Bits(transmit);
    m_requests[bits] = Request{to, server, at, std::move(nts)};
    m_order.push_back(Sent{at, bits});
}

RequestMatch SentRequests::Find(const NetAddress& from, const NTPTimestamp& originate) const {
    const std::uint64_t bits = Bits(originate);
    const auto found = m_requests.find(bits);
    if (found == m_requests.end() || !Answerable(found->second.to, from)) return RequestMatch{};
    return RequestMatch{m_run, found->second.server, bits, found->second.nts.has_value()};
}

const NtsRequestState* SentRequests::NtsOf(const RequestMatch& match) const {
    if (!match.Answers() || match.run != m_run) return nullptr;
    const auto found = m_requests.find(match.transmit);
    return found != m_requests.end() && found->second.nts ? &*found->second.nts : nullptr;
}

void SentRequests::Answered(const RequestMatch& match) {
    if (match.Answers() && match.run == m_run) m_requests.erase(match.transmit);
}

void SentRequests::Expire(Clock::time_point now) {
    while (!m_order.empty() && now - m_order.front().at > m_window) {
        const auto held = m_requests.find(m_order.front().transmit);
        // A later request may carry the same timestamp once this one was answered.
        if (held != m_requests.end() && held->second.sentAt == m_order.front().at) m_requests.erase(held);
        m_order.pop_front();
    }
}
