// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The source addresses of a run with several senders: which one each request goes from.

#include <cstdint>

#include "platform/NetAddress.h"

/// Senders take turns, request by request: request k goes from sender k mod `senders`.
/// Sender i starts at the first source address + i. With `renewSeconds` set, every sender
/// moves on to an address no sender has used before once every `renewSeconds`, the senders
/// spread evenly over that time rather than all at once, so that a server keeps meeting
/// addresses it has not seen (and must name anew) for the whole run. Addresses are counted
/// as steps past the first source address, of either family.
class Senders {
public:
    /// For a run that sends for at most `durationSeconds`; `senders` at least 1,
    /// `renewSeconds` 0 for senders that keep their address.
    Senders(unsigned senders, double renewSeconds, double durationSeconds);

    /// How many addresses past the first one request number `request` goes from, sent
    /// `elapsedNanos` into the run.
    std::uint64_t For(std::uint64_t request, std::int64_t elapsedNanos) const;

    /// How many addresses from the first on such a run may use.
    std::uint64_t Span() const { return static_cast<std::uint64_t>(m_senders) * (m_lastGeneration + 1); }

private:
    unsigned m_senders;
    double m_renewNanos;
    /// The highest number of moves any sender makes; a request sent late (an open loop
    /// catching up past the duration) keeps the last address.
    std::uint64_t m_lastGeneration;
};

/// The address `steps` past `first` (an IPv4 or IPv6 address; the port is kept), counting
/// the whole address as one big-endian number; false when that runs past the family's last
/// address.
bool AddressPast(const NetAddress& first, std::uint64_t steps, NetAddress& address);
