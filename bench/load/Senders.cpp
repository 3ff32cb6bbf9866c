// SPDX-License-Identifier: GPL-3.0-or-later
#include "Senders.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNanosPerSecond = 1e9;

/// The moves the last sender makes in `duration`; it makes the most, (senders - 1) /
/// senders of a move ahead of the first sender.
std::uint64_t LastGeneration(unsigned senders, double renew, double duration) {
    if (renew <= 0) return 0;
    return static_cast<std::uint64_t>(std::floor(duration / renew + static_cast<double>(senders - 1) / senders));
}

}  // namespace

Senders::Senders(std::uint32_t first, unsigned senders, double renewSeconds, double durationSeconds)
    : m_first(first),
      m_senders(std::max(senders, 1u)),
      m_renewNanos(renewSeconds * kNanosPerSecond),
      m_lastGeneration(LastGeneration(m_senders, renewSeconds, durationSeconds)) {}

std::uint32_t Senders::For(std::uint64_t request, std::int64_t elapsedNanos) const {
    const auto sender = static_cast<std::uint32_t>(request % m_senders);
    if (m_renewNanos <= 0) return m_first + sender;
    // Sender i moves once every renew, (senders - i) / senders of one before sender 0 does.
    const double moves = std::floor(static_cast<double>(std::max<std::int64_t>(elapsedNanos, 0)) / m_renewNanos +
                                    static_cast<double>(sender) / m_senders);
    const std::uint64_t generation = std::min(static_cast<std::uint64_t>(moves), m_lastGeneration);
    return m_first + static_cast<std::uint32_t>(generation * m_senders) + sender;
}
