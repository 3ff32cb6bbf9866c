// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The answers of each server of a run, and which servers disagree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/RunTally.h"
#include "run/RunningMedian.h"

/// Servers are known by their index in the run; one that has not answered has an empty tally.
class ServerTallies {
public:
    /// Forgets everything: a new run starts.
    void Reset() { m_servers.clear(); }
    /// Counts an answer of server `server` with these figures.
    void Add(std::size_t server, const OffsetAndDelay& figures);
    /// The endpoint matched `answers` answers of server `server` (RunTally::Matched).
    void Matched(std::size_t server, std::uint64_t answers);
    /// Server `server`'s answers and their figures.
    const RunTally& Of(std::size_t server) const;
    /// The median of server `server`'s offsets (Median); 0 while it has none.
    double MedianOffset(std::size_t server) const;
    /// For each of servers 0 to `servers` - 1: whether its median offset disagrees with
    /// those of the others that answered (Disagreeing). One without answers never does.
    std::vector<bool> Disagreeing(std::size_t servers) const;
    /// The room the servers' offsets take, in bytes.
    std::size_t Bytes() const;

private:
    struct Server {
        RunTally tally;
        RunningMedian offsets;  ///< every offset, for the median
    };
    std::vector<Server> m_servers;
};
