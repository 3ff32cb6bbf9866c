// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the endpoint is told of a query run.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/NetAddress.h"
#include "platform/Types.h"

/// The shortest time a request waits for its server's name before the tick is given up.
constexpr int kMinQueryPatienceMs = 1000;
/// The shortest time a request can be answered after it left; with a longer delay, two delays.
constexpr int kMinAnswerWindowMs = 10000;

/// How long a request of a run of ticks `delayMs` apart waits for its server's name: one
/// delay, at least kMinQueryPatienceMs.
std::chrono::milliseconds QueryPatience(UINT delayMs);

/// A run as its owner fixed it once its servers were known: made by the run, handed to the
/// endpoint, and never changed after but for its count of answers. The engine keys the run's
/// table of requests by its number, counts each answer it matches here, whether or not the
/// report keeps up, and the report names the servers of answers from it; an answer carries
/// its run's book, so a late one is named after its own run, never after the next.
class RunBook {
public:
    /// Names and their addresses (none: the name did not resolve), in the resolver's order.
    using Names = std::map<std::string, std::vector<NetAddress>>;

    /// Run `number` (0 is no run's) of ticks `delayMs` apart, to the servers `given` as the
    /// user gave them, by the index their requests carry; the run looked up `names` before.
    RunBook(unsigned number, std::vector<std::string> given, UINT delayMs, Names names = {});

    const unsigned number;
    const std::vector<std::string> given;
    const UINT delayMs;
    /// The names the run looked up before it was fixed: nobody looks them up again in the run.
    const Names names;

    /// How long a request waits for its server's name (QueryPatience).
    std::chrono::milliseconds Patience() const { return QueryPatience(delayMs); }
    /// How long a request can be answered after it left: two delays, at least kMinAnswerWindowMs.
    std::chrono::milliseconds AnswerWindow() const;
    /// Server `index` as given; false when the run has no such server.
    bool Given(int index, std::string& given) const;

    /// From the engine's thread: a request to server `index` got its answer.
    void CountAnswer(int index) const;
    /// From any thread: the answers server `index`'s requests got so far.
    std::uint64_t Answers(std::size_t index) const;
    /// The same for every server of the run.
    std::uint64_t Answers() const;

private:
    /// The answers of each server, by index; the engine adds, anybody reads.
    mutable std::vector<std::atomic<std::uint64_t>> m_answers;
};
