// SPDX-License-Identifier: GPL-3.0-or-later
#include "Senders.h"

#include <algorithm>
#include <cmath>

#include "Clock.h"

namespace {

/// The moves the last sender makes in `duration`; it makes the most, (senders - 1) /
/// senders of a move ahead of the first sender.
std::uint64_t LastGeneration(unsigned senders, double renew, double duration) {
    if (renew <= 0) return 0;
    return static_cast<std::uint64_t>(std::floor(duration / renew + static_cast<double>(senders - 1) / senders));
}

}  // namespace

Senders::Senders(unsigned senders, double renewSeconds, double durationSeconds)
    : m_senders(std::max(senders, 1u)),
      m_renewNanos(renewSeconds * kNanosPerSecond),
      m_lastGeneration(LastGeneration(m_senders, renewSeconds, durationSeconds)) {}

std::uint64_t Senders::For(std::uint64_t request, std::int64_t elapsedNanos) const {
    const std::uint64_t sender = request % m_senders;
    if (m_renewNanos <= 0) return sender;
    // Sender i moves once every renew, (senders - i) / senders of one before sender 0 does.
    const double moves = std::floor(static_cast<double>(std::max<std::int64_t>(elapsedNanos, 0)) / m_renewNanos +
                                    static_cast<double>(sender) / m_senders);
    const std::uint64_t generation = std::min(static_cast<std::uint64_t>(moves), m_lastGeneration);
    return generation * m_senders + sender;
}

bool AddressPast(const NetAddress& first, std::uint64_t steps, NetAddress& address) {
    address = first;
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (address.IsV4()) {
        bytes = reinterpret_cast<unsigned char*>(&reinterpret_cast<sockaddr_in*>(address.Sockaddr())->sin_addr);
        size = sizeof(in_addr);
    } else if (address.IsV6()) {
        bytes = reinterpret_cast<sockaddr_in6*>(address.Sockaddr())->sin6_addr.s6_addr;
        size = sizeof(in6_addr);
    } else {
        return false;
    }
    // Adds from the last byte up, carrying; whatever is left over ran past the end.
    std::uint64_t carry = steps;
    for (std::size_t i = size; i-- > 0 && carry != 0;) {
        const std::uint64_t sum = bytes[i] + (carry & 0xFF);
        bytes[i] = static_cast<unsigned char>(sum);
        carry = (carry >> 8) + (sum >> 8);
    }
    return carry == 0;
}
